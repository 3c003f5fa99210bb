#include "app/program.h"
#include "app/qt_messages.h"

int main(int argc, char** argv) {
    ostrel::InstallQtMessageHandler();
    return ostrel::RunProgram(argc, argv);
}
