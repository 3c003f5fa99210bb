#include "app/headless.h"
#include "app/program_start.h"
#include "app/program_translations.h"
#include "app/qt_messages.h"

// The recorder of a box without a desktop: `ostrel --headless` in a program that links no
// window toolkit, so that its package pulls none onto the box.
int main(int argc, char** argv) {
    ostrel::InstallQtMessageHandler();
    ostrel::ProgramTranslations translations;
    int endStatus = ostrel::ExitStatus::Ok;
    // The build names the folder its install puts the program in.
    std::optional<ostrel::ProgramStart> start =
        ostrel::ReadProgramStart(argc, argv, QStringLiteral("ostrel-headless"),
                                 QStringLiteral(OSTREL_INSTALLED_FOLDER), translations, endStatus);
    if (!start)
        return endStatus;
    start->Options.Headless = true;
    return ostrel::RunHeadless(argc, argv, start->Paths, start->Options, translations);
}
