// The autostart registration of the settings dialog: four places brought in line with
// cgbAutoStart, rgpSource and rgpUser as they stand on screen.

#include "setup_form.h"

#include "about/app_info.h"
#include "controls/check_group_box.h"
#include "controls/radio_group.h"
#include "desktop/autostart_places.h"
#include "desktop/desktop_entry.h"
#include "desktop/shell_links.h"

namespace ostrel {

namespace {

// The dialog's two folders: the common Startup folder and the user's.
constexpr StartupFolder CommonStartup = StartupFolder::AllUsers;
constexpr StartupFolder UserStartup = StartupFolder::CurrentUser;

// The program's icon by its theme name, as the package installs it: a path to the executable
// names no picture.
constexpr char ThemeIconName[] = "ostrel";

QString Latin(const char* text) {
    return QString::fromLatin1(text);
}

} // namespace

// Every step runs in turn; an error ends it there, and the steps before stay made.
void TfrmSetup::UpdateAutoStart() {
    if (!FServices.AutoStart)
        return;
    using enum AutoStartScope;
    if (!cgbAutoStart->Checked()) {
        DeleteRunValue(AllUsers);
        DeleteRunValue(CurrentUser);
        DeleteStartupShortcut(CommonStartup);
        DeleteStartupShortcut(UserStartup);
        return;
    }
    switch (rgpSource->ItemIndex()) {
    case 0: // "Служба systemd"
        DeleteStartupShortcut(CommonStartup);
        DeleteStartupShortcut(UserStartup);
        RegisterRunValue();
        break;
    case 1: // "Папка автозапуска"
        DeleteRunValue(AllUsers);
        DeleteRunValue(CurrentUser);
        RegisterStartupShortcut();
        break;
    default: // no source chosen: nothing changes
        break;
    }
}

void TfrmSetup::RegisterRunValue() {
    using enum AutoStartScope;
    switch (rgpUser->ItemIndex()) {
    case 0: // "Всех пользователей"
        DeleteRunValue(CurrentUser);
        WriteRunValue(AllUsers);
        break;
    case 1: // "Текущего пользователя"
        DeleteRunValue(AllUsers);
        WriteRunValue(CurrentUser);
        break;
    default:
        break;
    }
}

void TfrmSetup::RegisterStartupShortcut() {
    switch (rgpUser->ItemIndex()) {
    case 0:
        DeleteStartupShortcut(UserStartup);
        CreateStartupShortcut(CommonStartup);
        break;
    case 1:
        DeleteStartupShortcut(CommonStartup);
        CreateStartupShortcut(UserStartup);
        break;
    default:
        break;
    }
}

// A place the user may not write is left alone without a message.
void TfrmSetup::WriteRunValue(AutoStartScope root) {
    AutoStartPlaces& places = *FServices.AutoStart;
    if (places.OpenRunKey(root))
        places.WriteRunValue(root, Latin(AppName), FServices.ProgramPath, FServices.StartArguments);
}

void TfrmSetup::DeleteRunValue(AutoStartScope root) {
    AutoStartPlaces& places = *FServices.AutoStart;
    if (places.OpenRunKey(root))
        places.DeleteRunValue(root, Latin(AppName));
}

// A first shortcut to the bare name, then every field written over it.
void TfrmSetup::CreateStartupShortcut(StartupFolder folder) {
    AutoStartPlaces& places = *FServices.AutoStart;
    const QString file = CreateShortcutFile(places, Latin(AppName), QString(), folder);
    TShellLinkInfo info;
    info.TargetPath = FServices.ProgramPath;
    info.Arguments = DesktopExecLine(FServices.StartArguments);
    info.Description = Latin(AppTitle);
    info.WorkingDirectory = FServices.ProgramFolder;
    info.IconPath = Latin(ThemeIconName);
    WriteShortcutInfo(places, file, info);
}

void TfrmSetup::DeleteStartupShortcut(StartupFolder folder) {
    AutoStartPlaces& places = *FServices.AutoStart;
    places.DeleteShortcut(SpecialFolderPath(places, folder, false) + u'/' + Latin(AppName) +
                          Latin(ShortcutExtension));
}

} // namespace ostrel
