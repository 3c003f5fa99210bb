/*
 * Tests how the program is entered for starting at login, in two forms: a systemd user unit with a
 * link that graphical-session.target wants, and a desktop entry in an autostart folder. The
 * fixture sets the roots for the current user and for all users inside a temporary folder, and the
 * tests read what was written there back through readers of the two formats, adding an outside
 * check where one gives a result. The same odd program names go through both forms, as their
 * quoting rules differ. Tests of refusals and failures also compare the set of entries left, so
 * that a stray file shows up.
 */
#include "desktop/autostart_places.h"
#include "desktop/shell_links.h"
#include "errors/exception.h"
#include "support/autostart_readers.h"
#include "support/environment_variable.h"
#include "support/format_checks.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

// Readable failures: gtest finds these beside QString.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace ostrel::test {
namespace {

using enum AutoStartScope;

// Odd but possible program paths, relative to a folder of the test.
const char* const OddProgramNames[] = {
    "Program Files/ostrel", "50% off/ostrel %t %h", "a$HOME/$$b ${PATH}", "x;y/ostrel; touch pwned",
    "tick`id`/ostrel",      "k=v/ostrel",           "Программы/острел",
};
// Names systemd refuses as a program's name, however quoted: a unit starts them through env.
const char* const EnvStartedProgramNames[] = {
    "say \"hi\"/ostrel",  "it's/ostrel",      "back\\slash/\\\\ostrel", "dollar\\$x/ostrel",
    "line\nbreak/ostrel", "tab\there/ostrel", "it's 50% \\%h/ostrel",
};

// Names such as `50% off/ostrel %t %h` contain a folder, so the parent is made first. A failed
// ASSERT returns from this helper only, not from the test that calls it.
void MakeExecutable(const QString& path) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    WriteFile(path, "#!/bin/sh\nexit 0\n");
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ExeGroup | QFile::ExeOther));
}

class AutoStartTest : public ::testing::Test {
protected:
    // Neither root is made in advance: some tests depend on the folders being absent, and others
    // put a plain file in the place of one.
    QString UserConfig() const { return dir.File(QStringLiteral("home/.config")); }
    QString SystemConfig() const { return dir.File(QStringLiteral("etc")); }
    QString UserUnits() const { return UserConfig() + QStringLiteral("/systemd/user"); }
    QString UserLink() const {
        return UserUnits() + QStringLiteral("/graphical-session.target.wants/ostrel.service");
    }

    // Must stay declared before `places`, whose initialiser calls UserConfig() and SystemConfig(),
    // and these read `dir`. Members are initialised in the order of declaration.
    TempDir dir;
    AutoStartPlaces places{UserConfig(), SystemConfig()};
};

TEST(AutoStartPlacesRootsTest, TheUsersComeFromXdgConfigHomeOrHome) {
    EnvironmentVariable home("HOME", "/home/operator");
    struct Case {
        // No value leaves the variable unset, which is a different case from setting it to an
        // empty string.
        std::optional<QByteArray> xdg;
        QString config;
    };
    // The XDG base directory rules count an empty or a relative value as not set, so both fall
    // back to .config in HOME, just like the unset variable.
    for (const Case& row :
         {Case{"/srv/cfg", "/srv/cfg"}, Case{std::nullopt, "/home/operator/.config"},
          Case{"", "/home/operator/.config"}, Case{"relative/cfg", "/home/operator/.config"}}) {
        SCOPED_TRACE(row.xdg.value_or("<unset>").toStdString());
        // Has to be in place before ForThisUser(), whose result depends on the environment.
        EnvironmentVariable xdg("XDG_CONFIG_HOME", row.xdg);
        const AutoStartPlaces places = AutoStartPlaces::ForThisUser();
        EXPECT_EQ(places.StartupFolder(CurrentUser), row.config + "/autostart");
        EXPECT_EQ(places.UnitFolder(CurrentUser), row.config + "/systemd/user");
        // The folders for all users stay the same in each row, whatever XDG_CONFIG_HOME holds.
        EXPECT_EQ(places.StartupFolder(AllUsers), QStringLiteral("/etc/xdg/autostart"));
        EXPECT_EQ(places.UnitFolder(AllUsers), QStringLiteral("/etc/systemd/user"));
    }
}

// Each odd path alone and with a settings file as odd: the unit starts exactly these words,
// the program itself or, for a name systemd refuses, env with the program's path.
TEST_F(AutoStartTest, RunValueStartsExactlyTheProgramAndItsOptions) {
    std::vector<std::pair<QString, bool>> names; // the name, whether env starts it
    for (const char* name : OddProgramNames)
        names.emplace_back(QString::fromUtf8(name), false);
    for (const char* name : EnvStartedProgramNames)
        names.emplace_back(QString::fromUtf8(name), true);
    for (const auto& [name, throughEnv] : names) {
        const QString program = dir.File(QStringLiteral("bin/") + name);
        MakeExecutable(program);
        // Only the path matters here: the test never makes this file, it just needs an argument as
        // hard to quote as the program.
        const QString settings = dir.File(QStringLiteral("etc/") + name + QStringLiteral(".ini"));
        // Both rounds write the same ostrel.service, so from the second write on this also checks
        // that an earlier unit is replaced in full.
        for (const QStringList& arguments :
             {QStringList{}, QStringList{QStringLiteral("--config"), settings}}) {
            SCOPED_TRACE((program + u' ' + arguments.join(u' ')).toStdString());
            ASSERT_TRUE(places.OpenRunKey(CurrentUser));
            places.WriteRunValue(CurrentUser, QStringLiteral("Ostrel"), program, arguments);

            const QString unitPath = UserUnits() + QStringLiteral("/ostrel.service");
            const QByteArray unit = ReadFile(unitPath);
            const auto value = [&unit](const char* section, const char* key) {
                return UnitFileValue(unit, QString::fromLatin1(section), QString::fromLatin1(key));
            };
            const std::optional<QString> execStart = value("Service", "ExecStart");
            // Stops here when the key is missing, since the value is dereferenced below.
            ASSERT_TRUE(execStart);
            // For `it's/ostrel` with settings these are four words: /usr/bin/env, the program's
            // path, --config and the settings path. A space or a % inside a path must neither
            // split a word nor be expanded.
            const QStringList expected =
                (throughEnv ? QStringList{QStringLiteral("/usr/bin/env"), program}
                            : QStringList{program}) +
                arguments;
            EXPECT_EQ(SystemdCommandWords(*execStart), expected) << execStart->toStdString();
            EXPECT_EQ(value("Unit", "Description"), QStringLiteral("Ostrel"));
            EXPECT_EQ(value("Unit", "PartOf"), QStringLiteral("graphical-session.target"));
            EXPECT_EQ(value("Unit", "After"), QStringLiteral("graphical-session.target"));
            EXPECT_EQ(value("Install", "WantedBy"), QStringLiteral("graphical-session.target"));
            // The link text is relative to the folder that holds the link: one step up from
            // graphical-session.target.wants lies the unit itself.
            EXPECT_EQ(LinkText(UserLink()), "../ostrel.service");
            // An empty result means there is no verdict to compare, and the checks above stand
            // alone.
            if (const auto verified = VerifyUnit(unitPath)) {
                EXPECT_EQ(verified->ExitCode, 0) << verified->Output.toStdString();
            }
        }
    }
}

TEST_F(AutoStartTest, RunValueRefusesAProgramSystemdCannotStart) {
    // Not absolute; and a name only env could start, which would read its '=' as a variable.
    for (const QString& program : {QStringLiteral("ostrel"), QStringLiteral("-/ostrel"),
                                   dir.File(QStringLiteral("k=v/it's/ostrel"))}) {
        SCOPED_TRACE(program.toStdString());
        try {
            places.WriteRunValue(CurrentUser, QStringLiteral("Ostrel"), program);
            // Reached only when the write did not throw; it records the failure and lets the
            // remaining programs be tried.
            ADD_FAILURE() << "no error";
        } catch (const AutostartError& error) {
            EXPECT_EQ(error.Message(), QStringLiteral("Не удалось записать данные для 'Ostrel'"));
        }
        // Nothing that could start another file.
        EXPECT_EQ(EntriesBelow(UserConfig()), std::set<QString>{});
    }
}

// Other programs' entries under the same names go; their other files, and what their links
// name, stay.
TEST_F(AutoStartTest, OnlyTheProgramsOwnNamesAreReplacedOrDeleted) {
    const QString wants = UserUnits() + QStringLiteral("/graphical-session.target.wants");
    const QString autostart = UserConfig() + QStringLiteral("/autostart");
    ASSERT_TRUE(QDir().mkpath(wants));
    ASSERT_TRUE(QDir().mkpath(autostart));
    const QString victim = dir.File(QStringLiteral("victim"));
    WriteFile(victim, "not ours");
    // The program's own names are taken by links to a foreign file. Writing through them would
    // overwrite `victim`, so the links themselves have to be replaced.
    ASSERT_TRUE(QFile::link(victim, UserUnits() + QStringLiteral("/ostrel.service")));
    ASSERT_TRUE(QFile::link(victim, autostart + QStringLiteral("/Ostrel.desktop")));
    WriteFile(UserUnits() + QStringLiteral("/other.service"), "[Service]\n");
    ASSERT_TRUE(
        QFile::link(QStringLiteral("../other.service"), wants + QStringLiteral("/other.service")));
    WriteFile(autostart + QStringLiteral("/Other.desktop"), "[Desktop Entry]\n");
    // Paths relative to UserConfig(), the form in which EntriesBelow gives them.
    const std::set<QString> others{"systemd/user/other.service",
                                   "systemd/user/graphical-session.target.wants/other.service",
                                   "autostart/Other.desktop"};

    const QString program = dir.File(QStringLiteral("bin/ostrel"));
    places.WriteRunValue(CurrentUser, QStringLiteral("Ostrel"), program);
    ShortcutFields fields;
    fields.TargetPath = program;
    ASSERT_TRUE(places.SaveShortcut(autostart + QStringLiteral("/Ostrel.desktop"), fields));
    EXPECT_EQ(ReadFile(victim), "not ours");
    // The unit is now a file of its own where the link to `victim` was.
    EXPECT_FALSE(QFileInfo(UserUnits() + QStringLiteral("/ostrel.service")).isSymLink());

    EXPECT_TRUE(places.DeleteRunValue(CurrentUser, QStringLiteral("Ostrel")));
    EXPECT_TRUE(places.DeleteShortcut(autostart + QStringLiteral("/Ostrel.desktop")));
    // Also shows that deleting the run value takes the program's link out of the wants folder,
    // while the other unit's link there stays.
    EXPECT_EQ(EntriesBelow(UserConfig()), others);
    // With nothing left to delete the answer is false, not an error.
    EXPECT_FALSE(places.DeleteRunValue(CurrentUser, QStringLiteral("Ostrel")));

    // Names that are not the program's own, or lie outside the Startup folders, are refused.
    EXPECT_FALSE(places.DeleteRunValue(CurrentUser, QStringLiteral("../other")));
    EXPECT_FALSE(places.DeleteShortcut(victim));
    EXPECT_FALSE(places.DeleteShortcut(autostart + QStringLiteral("/../victim.desktop")));
    // Unlike `victim`, this file has the ending of a desktop entry, and it exists, so what remains
    // to refuse it for is the folder it lies in.
    WriteFile(dir.File(QStringLiteral("victim.desktop")), "x");
    EXPECT_FALSE(places.DeleteShortcut(dir.File(QStringLiteral("victim.desktop"))));
    EXPECT_EQ(EntriesBelow(UserConfig()), others);
    EXPECT_EQ(ReadFile(victim), "not ours");
}

TEST_F(AutoStartTest, PlacesThatCannotBeWritten) {
    // Missing folders are made; a file where a folder should be can never hold one.
    EXPECT_TRUE(places.MayWrite(dir.File(QStringLiteral("not/yet/there"))));
    // A plain file named `etc` blocks each path below it for all users, while the current user's
    // root is unaffected.
    WriteFile(SystemConfig(), "a file, not a folder");
    EXPECT_FALSE(places.MayWrite(SystemConfig() + QStringLiteral("/systemd/user")));
    EXPECT_FALSE(places.OpenRunKey(AllUsers));
    EXPECT_TRUE(places.OpenRunKey(CurrentUser));

    // The key opens, but the unit or its link cannot be written.
    const QString program = dir.File(QStringLiteral("bin/ostrel"));
    // A folder in the unit's place stops the first step. In the second round the unit's place is
    // free again and the folder stands where the link belongs, so the failure comes from the link.
    for (const QString& blocked :
         {UserUnits() + QStringLiteral("/ostrel.service/"), UserLink() + u'/'}) {
        SCOPED_TRACE(blocked.toStdString());
        ASSERT_TRUE(QDir().mkpath(blocked));
        ASSERT_TRUE(places.OpenRunKey(CurrentUser));
        try {
            places.WriteRunValue(CurrentUser, QStringLiteral("Ostrel"), program);
            ADD_FAILURE() << "no error";
        } catch (const AutostartError& error) {
            EXPECT_EQ(error.Message(), QStringLiteral("Не удалось записать данные для 'Ostrel'"));
        }
        // A folder under the program's name is never removed.
        places.DeleteRunValue(CurrentUser, QStringLiteral("Ostrel"));
        EXPECT_TRUE(QFileInfo(blocked).isDir());
        // Clears the way so that the next round is blocked by its own folder alone.
        ASSERT_TRUE(QDir(blocked).removeRecursively());
    }
}

TEST_F(AutoStartTest, AFullDiskLeavesTheEntriesAsTheyWere) {
    SmallDisk disk(UserConfig(), 64);
    // Where the small disk cannot be mounted, the test is skipped with the reason.
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Reason().toStdString();
    const QString program = dir.File(QStringLiteral("bin/ostrel"));
    const QString entry = UserConfig() + QStringLiteral("/autostart/Ostrel.desktop");
    ShortcutFields fields;
    fields.TargetPath = program;
    // Both entries are written while there is room, so that there is earlier content to lose.
    ASSERT_TRUE(places.SaveShortcut(entry, fields));
    places.WriteRunValue(CurrentUser, QStringLiteral("Ostrel"), program);
    const QByteArray entryText = ReadFile(entry);
    const QByteArray unitText = ReadFile(UserUnits() + QStringLiteral("/ostrel.service"));

    disk.Fill();
    // Another target makes the new text differ from the old; with the same one, an overwritten
    // entry would look untouched.
    fields.TargetPath = dir.File(QStringLiteral("elsewhere/ostrel"));
    // The two writers report failure differently: SaveShortcut returns false, WriteRunValue
    // throws.
    EXPECT_FALSE(places.SaveShortcut(entry, fields));
    EXPECT_THROW(places.WriteRunValue(CurrentUser, QStringLiteral("Ostrel"), fields.TargetPath),
                 AutostartError);
    // Equal bytes mean that a failed save neither cut the old file short nor left part of the new
    // text in it. A writer that truncates the entry before writing would fail here.
    EXPECT_EQ(ReadFile(entry), entryText);
    EXPECT_EQ(ReadFile(UserUnits() + QStringLiteral("/ostrel.service")), unitText);
}

TEST_F(AutoStartTest, EachStartupFolderHasItsPlaceAndIsMadeOnRequest) {
    struct Case {
        StartupFolder folder;
        QString path;
    };
    for (const Case& row : {Case{StartupFolder::CurrentUser, UserConfig() + "/autostart"},
                            Case{StartupFolder::AllUsers, SystemConfig() + "/xdg/autostart"}}) {
        SCOPED_TRACE(row.path.toStdString());
        // With false the path is only named, and the next line proves that nothing was made; with
        // true the same path comes back and the folder exists.
        EXPECT_EQ(SpecialFolderPath(places, row.folder, false), row.path);
        EXPECT_FALSE(QFileInfo::exists(row.path));
        EXPECT_EQ(SpecialFolderPath(places, row.folder, true), row.path);
        EXPECT_TRUE(QFileInfo(row.path).isDir());
    }
    // EntriesBelow leaves folders out: the two made above are there, and the set is still empty.
    EXPECT_EQ(EntriesBelow(dir.Path()), std::set<QString>{});
}

TEST_F(AutoStartTest, ShortcutFileIsNamedAfterTheTarget) {
    const QString autostart = UserConfig() + QStringLiteral("/autostart/");
    struct Case {
        const char* target;
        const char* file;
        bool started; // a bare name would be looked up in PATH: such an entry is hidden
    };
    // The name is the target's last part without its ending: /opt/ats/ostrel.bin gives
    // ostrel.desktop. In /opt/ats.d/ostrel the dot belongs to a folder and must not cut the name.
    for (const Case& row : {Case{"Ostrel", "Ostrel.desktop", false},
                            Case{"/opt/ats/ostrel.bin", "ostrel.desktop", true},
                            Case{"/opt/ats.d/ostrel", "ostrel.desktop", true}}) {
        SCOPED_TRACE(row.target);
        const QString path =
            CreateShortcutFile(places, QString::fromUtf8(row.target), QStringLiteral("Журнал АТС"),
                               StartupFolder::CurrentUser);
        EXPECT_EQ(path, autostart + row.file);
        const QByteArray entry = ReadFile(path);
        const std::optional<QString> exec = DesktopEntryValue(entry, QStringLiteral("Exec"));
        ASSERT_TRUE(exec);
        EXPECT_EQ(DesktopExecArguments(*exec), QStringList{QString::fromUtf8(row.target)});
        EXPECT_EQ(DesktopEntryValue(entry, QStringLiteral("Comment")),
                  QStringLiteral("Журнал АТС"));
        // Hidden has to be present exactly when the entry is not to be started, so the bare
        // `Ostrel` has the key and the two absolute paths do not.
        EXPECT_EQ(DesktopEntryValue(entry, QStringLiteral("Hidden")).has_value(), !row.started);
        // The last two rows share one file name; a file left behind could pass for the next row's
        // result.
        ASSERT_TRUE(QFile::remove(path));
    }
}

TEST_F(AutoStartTest, WrittenShortcutStartsExactlyTheTarget) {
    QStringList names;
    for (const char* name : OddProgramNames)
        names << QString::fromUtf8(name);
    // Both lists are treated alike here: in a desktop entry even the names that a unit starts
    // through env are expected as the target itself, with no env in front.
    for (const char* name : EnvStartedProgramNames)
        names << QString::fromUtf8(name);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        TShellLinkInfo info;
        info.TargetPath = dir.File(QStringLiteral("bin/") + name);
        info.Description = QStringLiteral("Ostrel");
        info.WorkingDirectory = QFileInfo(info.TargetPath).path() + u'/';
        info.IconPath = info.TargetPath;
        // The entry has to exist first, because WriteShortcutInfo loads the file it is given and
        // raises an error when it cannot.
        const QString path = CreateShortcutFile(places, QStringLiteral("Ostrel"), QString(),
                                                StartupFolder::AllUsers);
        WriteShortcutInfo(places, path, info);

        const QByteArray entry = ReadFile(path);
        const auto value = [&entry](const char* key) {
            return DesktopEntryValue(entry, QString::fromLatin1(key));
        };
        const std::optional<QString> exec = value("Exec");
        ASSERT_TRUE(exec) << entry.toStdString();
        EXPECT_EQ(DesktopExecArguments(*exec), QStringList{info.TargetPath}) << entry.toStdString();
        EXPECT_EQ(value("Type"), QStringLiteral("Application"));
        EXPECT_EQ(value("Name"), QStringLiteral("Ostrel"));
        EXPECT_EQ(value("Path"), info.WorkingDirectory);
        EXPECT_EQ(value("Icon"), info.TargetPath);
        EXPECT_EQ(value("Comment"), QStringLiteral("Ostrel"));
        // The entry began with the bare target `Ostrel`, which makes it a hidden one. Writing an
        // absolute target has to remove the key again, or the program would not start at login.
        EXPECT_EQ(value("Hidden"), std::nullopt);
        EXPECT_EQ(value("X-GNOME-Autostart-enabled"), QStringLiteral("true"));
        if (const auto validated = ValidateDesktopEntry(path)) {
            EXPECT_EQ(validated->ExitCode, 0) << validated->Output.toStdString();
        }
    }
    // Each round used the same name, so a single file must remain, with no temporary ones beside
    // it.
    EXPECT_EQ(EntriesBelow(SystemConfig()), std::set<QString>{"xdg/autostart/Ostrel.desktop"});

    // Arguments follow the target as a command line of the Exec key's own quoting.
    TShellLinkInfo info;
    info.TargetPath = QStringLiteral("/opt/ostrel");
    // The quotes hold `COM 1` together: with the target this makes three words, not four.
    info.Arguments = QStringLiteral("--port \"COM 1\"");
    const QString path =
        CreateShortcutFile(places, QStringLiteral("Ostrel"), QString(), StartupFolder::CurrentUser);
    WriteShortcutInfo(places, path, info);
    const std::optional<QString> exec = DesktopEntryValue(ReadFile(path), QStringLiteral("Exec"));
    ASSERT_TRUE(exec);
    EXPECT_EQ(DesktopExecArguments(*exec), (QStringList{"/opt/ostrel", "--port", "COM 1"}));
}

TEST_F(AutoStartTest, ShortcutThatCannotBeLoadedRaisesTheSystemsText) {
    TShellLinkInfo info;
    info.TargetPath = dir.File(QStringLiteral("bin/ostrel"));
    // Turns the outcome into text, so that a call that raises nothing shows as `no error` in the
    // comparison.
    const auto raised = [&](const QString& path) {
        try {
            WriteShortcutInfo(places, path, info);
        } catch (const ShortcutLoadError& error) {
            return error.Message();
        }
        return QStringLiteral("no error");
    };
    // Nothing exists at this path yet, so the load fails with ENOENT, and the failed call must not
    // leave a file or a part of one.
    EXPECT_EQ(raised(UserConfig() + QStringLiteral("/autostart/Ostrel.desktop")),
              SystemErrorText(ENOENT));
    EXPECT_EQ(EntriesBelow(dir.Path()), std::set<QString>{});

    // A Startup folder that cannot be written: the first save fails unnoticed, the load not.
    WriteFile(SystemConfig(), "a file, not a folder");
    const QString path =
        CreateShortcutFile(places, QStringLiteral("Ostrel"), QString(), StartupFolder::AllUsers);
    // The path is returned although nothing could be saved there, so getting one does not prove
    // that the file exists.
    EXPECT_EQ(path, SystemConfig() + QStringLiteral("/xdg/autostart/Ostrel.desktop"));
    // The system's text differs from the first case: `etc` is there but is a file, so a path
    // leading through it gives ENOTDIR, not ENOENT.
    EXPECT_EQ(raised(path), SystemErrorText(ENOTDIR));
    EXPECT_EQ(EntriesBelow(dir.Path()), std::set<QString>{"etc"});
}

} // namespace
} // namespace ostrel::test
