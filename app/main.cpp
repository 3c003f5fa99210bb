#include "app/program.h"
#include "app/qt_messages.h"

int main(int argc, char** argv) {
    ostrel::InstallQtMessageHandler();
    // The build names the folder its install puts the program in.
    return ostrel::RunProgram(argc, argv, QStringLiteral(OSTREL_INSTALLED_FOLDER));
}
