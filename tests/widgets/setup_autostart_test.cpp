/*
 * Presses OK in the setup dialog and reads the disk back to see which autostart registrations were
 * written, kept or deleted. The registry choice is held as a systemd unit with a link to it, the
 * shortcut choice as a desktop entry, each for all users or the current one. A rig puts the
 * program, its settings and these places below a temporary folder; a test fills the places and
 * adjusts the services, calls Start, shows the dialog, clicks the choices and compares the states.
 * Anything set up after Start may come too late for the forms.
 */
#include "controls/check_group_box.h"
#include "controls/radio_group.h"
#include "desktop/autostart_places.h"
#include "errors/exception.h"
#include "fakes/recording_notify_area.h"
#include "fakes/scripted_dialogs.h"
#include "forms/main_form.h"
#include "forms/setup_form.h"
#include "ini/ini_file.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "support/autostart_readers.h"
#include "support/engine_surroundings.h"
#include "support/format_checks.h"
#include "support/qt_test_wait.h"
#include "support/temp_dir.h"
#include "support/widget_test_main.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <memory>
#include <set>

using namespace ostrel;
using ostrel::test::ReadFile;
using ostrel::test::WriteFile;

namespace {

// The four places, in the order of the table's columns.
enum class Place { RunAllUsers, RunCurrentUser, ShortcutAllUsers, ShortcutCurrentUser };
// States walks this array, so its order must stay that of the columns in the expected lists.
constexpr Place AllPlaces[] = {Place::RunAllUsers, Place::RunCurrentUser, Place::ShortcutAllUsers,
                               Place::ShortcutCurrentUser};

// What another program left under the program's names.
const QByteArray ForeignUnit = "[Service]\nExecStart=/opt/other/ostrel\n";
// The link's target does not exist, so the link dangles; checks for it must look at the link
// itself.
const QByteArray ForeignLink = "/opt/other/ostrel.service";
const QByteArray ForeignEntry = "[Desktop Entry]\nType=Application\nName=Ostrel\nExec=/opt/other\n";

// The dialog of the program in a folder with a space in its name, its settings beside it, and
// every autostart place below a temporary root.
struct Rig : ostrel::test::EngineSurroundings {
    // The base class is built first, so its temporary folder already exists when the paths of the
    // places are made from it.
    explicit Rig(bool systemWritable = true,
                 const QString& programFolder = QStringLiteral("Ostrel Folder"))
        : EngineSurroundings(programFolder + QStringLiteral("/ostrel.ini"), programFolder),
          places(dir.File(QStringLiteral("home/.config")), dir.File(QStringLiteral("etc"))) {
        // A plain file where the folder should be makes each attempt to create something below it
        // fail with ENOTDIR. Unlike permission bits, this also stops a test run as root.
        if (!systemWritable)
            WriteFile(dir.File(QStringLiteral("etc")), "a file, not a folder");
        // The services hold pointers to members of this rig, so the rig has to outlive the forms
        // that use them.
        services.SettingsFile = SettingsFile();
        services.ProgramPath = dir.File(programFolder + QStringLiteral("/ostrel"));
        services.ProgramFolder = ProgramFolder();
        services.Time = &clock;
        services.Dialogs = &dialogs;
        services.Shell = &shell;
        services.Tray = &tray;
        services.AutoStart = &places;
    }

    // The dialog was built on the main form and the engine, so it goes first and the main form
    // next. The engine belongs to the base class and outlives both.
    ~Rig() {
        setup.reset();
        main.reset();
    }

    // The engine and the main form need each other: the form takes the engine when built, and the
    // engine gets the form as its view afterwards. The dialog is linked to the main form in the
    // same way. FormCreate comes last, when these links are in place.
    TfrmSetup& Start() {
        engine = std::make_unique<TCEngine>(Environment());
        main = std::make_unique<TfrmMain>(*engine, services);
        engine->SetView(main.get());
        setup = std::make_unique<TfrmSetup>(*engine, *main, services);
        main->SetSetupForm(setup.get());
        setup->FormCreate();
        return *setup;
    }

    // A failed QVERIFY marks the test as failed but returns from this helper alone; the calling
    // test goes on.
    void Show() const {
        setup->show();
        QVERIFY(ostrel::test::WindowExposed(setup.get()));
    }

    AutoStartScope Scope(Place place) const {
        return place == Place::RunAllUsers || place == Place::ShortcutAllUsers
                   ? AutoStartScope::AllUsers
                   : AutoStartScope::CurrentUser;
    }
    // Separates the two kinds of storage: true means a unit and its link, false a desktop entry.
    bool IsRunValue(Place place) const {
        return place == Place::RunAllUsers || place == Place::RunCurrentUser;
    }
    QString Unit(Place place) const {
        return places.UnitFolder(Scope(place)) + QStringLiteral("/ostrel.service");
    }
    // A link in the wants folder of a target is what makes systemd start the unit together with
    // that target.
    QString Link(Place place) const {
        return places.UnitFolder(Scope(place)) +
               QStringLiteral("/graphical-session.target.wants/ostrel.service");
    }
    QString Entry(Place place) const {
        return places.StartupFolder(Scope(place)) + QStringLiteral("/Ostrel.desktop");
    }
    // The files that make up a place.
    QStringList Files(Place place) const {
        // A run place counts as two files, and both matter when asking whether it is gone or which
        // files belong to it.
        return IsRunValue(place) ? QStringList{Unit(place), Link(place)}
                                 : QStringList{Entry(place)};
    }

    void Foreign(Place place) const {
        if (IsRunValue(place)) {
            // The link's folder lies inside the unit folder, so creating it creates both.
            QDir().mkpath(QFileInfo(Link(place)).path());
            WriteFile(Unit(place), ForeignUnit);
            QVERIFY(QFile::link(QString::fromUtf8(ForeignLink), Link(place)));
        } else {
            QDir().mkpath(QFileInfo(Entry(place)).path());
            WriteFile(Entry(place), ForeignEntry);
        }
    }

    // "gone", "foreign" (as another program left it), "ours" (starting this program), or
    // "other" for anything else.
    QString State(Place place) const {
        // QFileInfo::exists follows links and answers false for a dangling one, so the link itself
        // is asked about too. Without that, a leftover link would pass as gone.
        const auto there = [](const QString& path) {
            return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
        };
        const QStringList files = Files(place);
        // Gone requires that no file of the place is left. A unit without its link, or a link
        // without its unit, goes on to the comparisons below and ends as "other".
        if (std::none_of(files.begin(), files.end(), there))
            return QStringLiteral("gone");
        if (IsRunValue(place)) {
            const QByteArray unit = ReadFile(Unit(place));
            // The text of the link is compared, not the file it leads to, because the foreign
            // target does not exist.
            const QByteArray link = ostrel::test::LinkText(Link(place));
            if (unit == ForeignUnit && link == ForeignLink)
                return QStringLiteral("foreign");
            const auto exec = ostrel::test::UnitFileValue(unit, QStringLiteral("Service"),
                                                          QStringLiteral("ExecStart"));
            // The command line is split into words by systemd's rules before comparing, so quoting
            // may vary but the words may not. The link must be relative: one step up from the
            // wants folder is the unit beside it.
            if (exec && ostrel::test::SystemdCommandWords(*exec) == UnitCommand() &&
                link == "../ostrel.service")
                return QStringLiteral("ours");
            return QStringLiteral("other");
        }
        const QByteArray entry = ReadFile(Entry(place));
        if (entry == ForeignEntry)
            return QStringLiteral("foreign");
        // The result is empty when the key is absent, which lets a missing key be told from a
        // wrong value.
        const auto value = [&entry](const char* key) {
            return ostrel::test::DesktopEntryValue(entry, QString::fromLatin1(key));
        };
        const auto exec = value("Exec");
        // The entry has to match in its command with arguments, working folder, icon and comment.
        // A Hidden key must be absent altogether; even Hidden=false would make the state "other".
        const bool ours = exec &&
                          ostrel::test::DesktopExecArguments(*exec) ==
                              QStringList{services.ProgramPath} + services.StartArguments &&
                          value("Path") == services.ProgramFolder &&
                          value("Icon") == QStringLiteral("ostrel") &&
                          value("Comment") == QStringLiteral("Ostrel") && !value("Hidden");
        return ours ? QStringLiteral("ours") : QStringLiteral("other");
    }
    // The words a unit of this copy runs: env starts a path systemd refuses as a name.
    QStringList UnitCommand() const {
        // For a folder such as "it's" the expected words are /usr/bin/env, the program's path and
        // then the start arguments; for a plain folder the path comes first.
        const QStringList program =
            throughEnv ? QStringList{QStringLiteral("/usr/bin/env"), services.ProgramPath}
                       : QStringList{services.ProgramPath};
        return program + services.StartArguments;
    }
    QStringList States() const {
        QStringList states;
        for (const Place place : AllPlaces)
            states << State(place);
        return states;
    }
    // Every file below the two roots, and only those the places' states account for.
    std::set<QString> StrayEntries() const {
        // Collects what is found below both roots, then takes away the files of each place that is
        // not gone. What remains belongs to no place, such as a leftover temporary file. Files of
        // a place in state "other" are taken away as well, so this check has to stand beside one
        // of the states.
        std::set<QString> entries;
        for (const char* root : {"home", "etc"}) {
            // Entries come relative to their root and are turned into full paths, as the erasing
            // below compares them with the full paths from Files.
            for (const QString& entry :
                 ostrel::test::EntriesBelow(dir.File(QString::fromLatin1(root))))
                entries.insert(dir.File(QString::fromLatin1(root) + u'/' + entry));
        }
        for (const Place place : AllPlaces) {
            if (State(place) != QStringLiteral("gone")) {
                for (const QString& file : Files(place))
                    entries.erase(file);
            }
        }
        return entries;
    }

    // Reads the file afresh on each call. The default text tells a key that was never written from
    // one stored empty.
    QString Stored(const char* key) const {
        return TIniFile(services.SettingsFile)
            .ReadString(QStringLiteral("Common"), QString::fromLatin1(key),
                        QStringLiteral("<missing>"));
    }

    // Changes only what the rig expects, not what the program writes; a test sets it before asking
    // for a state.
    bool throughEnv = false;
    // Declared ahead of the forms, like the other members the services point to, so that it is
    // destroyed after them.
    AutoStartPlaces places;
    ostrel::test::ScriptedDialogs dialogs;
    ostrel::test::RecordingShellOpen shell;
    ostrel::test::RecordingNotifyArea tray;
    FormServices services;
    std::unique_ptr<TfrmMain> main;
    std::unique_ptr<TfrmSetup> setup;
};

// The checks come first because a simulated click on a hidden or disabled widget would have no
// effect, and the test would fail later in a less telling place.
void Click(QWidget* widget) {
    QVERIFY(widget->isVisible());
    QVERIFY(widget->isEnabled());
    QTest::mouseClick(widget, Qt::LeftButton);
}

// Chooses on screen as a user would; -1 leaves a group as it is.
void Choose(TfrmSetup& form, bool checked, int source, int user) {
    // The choices can be clicked only while the group is ticked, so an unticked result with
    // choices needs a detour. For unticked, source 0 and user 1, the box is ticked, both buttons
    // are clicked and the box is unticked again. For unticked with -1 and -1 nothing is clicked.
    const bool choosing = source >= 0 || user >= 0;
    if (checked || choosing)
        Click(form.cgbAutoStart->CheckBox());
    if (source >= 0)
        Click(form.rgpSource->Button(source));
    if (user >= 0)
        Click(form.rgpUser->Button(user));
    if (!checked && choosing)
        Click(form.cgbAutoStart->CheckBox());
    // Each click toggles the box, so this holds only if the dialog came up unticked; a different
    // start would show here.
    QCOMPARE(form.cgbAutoStart->Checked(), checked);
}

} // namespace

class SetupAutoStartTest : public QObject {
    Q_OBJECT

private slots:
    // Every place starts out taken by another program's entry, so that each step shows:
    // deleted ("gone"), left as it was ("foreign"), or written ("ours").
    void DecisionTable_data() {
        QTest::addColumn<bool>("checked");
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("user");
        QTest::addColumn<QStringList>("places"); // Run all, Run user, shortcut all, shortcut user
        const QString g = QStringLiteral("gone"), f = QStringLiteral("foreign"),
                      o = QStringLiteral("ours");
        // Unticking deletes from each place, whoever wrote the files there; the choices in the
        // next two rows make no difference.
        QTest::newRow("unchecked") << false << -1 << -1 << QStringList{g, g, g, g};
        QTest::newRow("unchecked, registry chosen") << false << 0 << 1 << QStringList{g, g, g, g};
        QTest::newRow("unchecked, shortcut chosen") << false << 1 << 0 << QStringList{g, g, g, g};
        // With both choices made, the chosen place is overwritten and the other three are emptied.
        QTest::newRow("registry, all users") << true << 0 << 0 << QStringList{o, g, g, g};
        QTest::newRow("registry, current user") << true << 0 << 1 << QStringList{g, o, g, g};
        // Without a user there is no place to write to, so the two run places stay untouched, but
        // the shortcuts, belonging to the source not chosen, are still deleted.
        QTest::newRow("registry, no user") << true << 0 << -1 << QStringList{f, f, g, g};
        QTest::newRow("shortcut, all users") << true << 1 << 0 << QStringList{g, g, o, g};
        QTest::newRow("shortcut, current user") << true << 1 << 1 << QStringList{g, g, g, o};
        QTest::newRow("shortcut, no user") << true << 1 << -1 << QStringList{g, g, f, f};
        // Without a source nothing is written or deleted, even if a user is chosen as in the next
        // row.
        QTest::newRow("no source") << true << -1 << -1 << QStringList{f, f, f, f};
        QTest::newRow("no source, user chosen") << true << -1 << 1 << QStringList{f, f, f, f};
    }
    void DecisionTable() {
        QFETCH(bool, checked);
        QFETCH(int, source);
        QFETCH(int, user);
        QFETCH(QStringList, places);
        Rig rig;
        // The places are filled before Start, so the forms meet them already taken.
        for (const Place place : AllPlaces)
            rig.Foreign(place);
        TfrmSetup& form = rig.Start();
        rig.Show();
        Choose(form, checked, source, user);

        // The second OK starts from what the first one saved and leaves the same single
        // registration, with nothing else beside it.
        for (int press = 1; press <= 2; ++press) {
            // On the second press most rows find places that are already empty, so deleting what
            // is not there must raise no error either.
            Click(form.btnOk);
            QCOMPARE(rig.dialogs.Errors, QStringList{});
            QCOMPARE(rig.States(), places);
            QCOMPARE(rig.StrayEntries(), std::set<QString>{});
            QCOMPARE(rig.Stored("cgbAutoStart_Checked"), QString::number(int(checked)));
            rig.Show();
        }
    }

    // All-users places below a root that cannot be made: the Run value is skipped without a
    // message; the shortcut raises after the deletions before it, and nothing is saved.
    void AllUsersPlacesNotWritable_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("registry") << 0 << QStringList{};
        // The expected message is the system's own text for the error, so it follows the locale
        // instead of being spelled out.
        QTest::newRow("shortcut") << 1 << QStringList{SystemErrorText(ENOTDIR)};
    }
    void AllUsersPlacesNotWritable() {
        QFETCH(int, source);
        QFETCH(QStringList, errors);
        Rig rig(false);
        // Both places of the current user are filled, so that their deletion can be seen even when
        // the all-users step fails.
        rig.Foreign(Place::RunCurrentUser);
        rig.Foreign(Place::ShortcutCurrentUser);
        WriteFile(rig.services.SettingsFile, "[Common]\ncgbAutoStart_Checked=0\n");
        // Kept to compare byte for byte later: after the error the file must be unchanged, not
        // merely hold the same value.
        const QByteArray settings = ReadFile(rig.services.SettingsFile);
        TfrmSetup& form = rig.Start();
        rig.Show();
        Choose(form, true, source, 0);

        Click(form.btnOk);
        QCOMPARE(rig.dialogs.Errors, errors);
        // Identical for both rows: the skipped run value leaves nothing behind, and the failed
        // shortcut does not bring back what was deleted before it.
        QCOMPARE(rig.States(), (QStringList{"gone", "gone", "gone", "gone"}));
        QCOMPARE(rig.StrayEntries(), std::set<QString>{});
        // Skipping the run value still counts as success, so the tick is saved although no
        // registration exists.
        if (errors.isEmpty())
            QCOMPARE(rig.Stored("cgbAutoStart_Checked"), QStringLiteral("1"));
        else
            QCOMPARE(ReadFile(rig.services.SettingsFile), settings);
    }

    // This copy, in awkward folders and with or without a settings file of its own, is what
    // each registration starts, as systemd and the session read it.
    void AwkwardPathsStartExactlyThisCopy_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("throughEnv");
        // Names with a quote or a backslash are expected to go through env. A space, a percent
        // sign, a dollar sign or Cyrillic letters are not enough for that.
        const struct {
            const char* folder;
            bool throughEnv;
        } rows[] = {{"Ostrel Folder", false}, {"50% off $HOME $$", false},
                    {"Программы", false},     {"it's", true},
                    {"say \"hi\"", true},     {"back\\slash \\$x", true}};
        for (const auto& row : rows)
            QTest::newRow(row.folder) << QString::fromUtf8(row.folder) << row.throughEnv;
    }
    void AwkwardPathsStartExactlyThisCopy() {
        QFETCH(QString, folder);
        QFETCH(bool, throughEnv);
        // Each round builds a new rig, so the second does not inherit files from the first.
        for (const bool withConfig : {false, true}) {
            Rig rig(true, folder);
            rig.throughEnv = throughEnv;
            // Makes the program's path a real executable script, so that the unit names a command
            // that exists when it is verified.
            WriteFile(rig.services.ProgramPath, "#!/bin/sh\nexit 0\n");
            QVERIFY(QFile::setPermissions(rig.services.ProgramPath,
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            if (withConfig) {
                // The settings path gets quotes, percent, dollar and backslash of its own, so
                // escaping is tested in an argument as well as in the program's path. Both fields
                // are changed before Start.
                rig.services.SettingsFile =
                    rig.dir.File(folder + QStringLiteral(" 'cfg' \"%h\" $x\\y/Настройки.ini"));
                QDir().mkpath(QFileInfo(rig.services.SettingsFile).path());
                rig.services.StartArguments = {QStringLiteral("--config"),
                                               rig.services.SettingsFile};
            }
            TfrmSetup& form = rig.Start();
            rig.Show();
            Choose(form, true, 0, 1);
            Click(form.btnOk);
            QCOMPARE(rig.dialogs.Errors, QStringList{});
            QCOMPARE(rig.State(Place::RunCurrentUser), QStringLiteral("ours"));
            // The verifier may return no result, and then this check is skipped; the state check
            // above still holds.
            if (const auto verified = ostrel::test::VerifyUnit(rig.Unit(Place::RunCurrentUser)))
                QVERIFY2(verified->ExitCode == 0, qPrintable(verified->Output));

            rig.Show();
            // Only the source is changed; the tick and the current user carry over from the first
            // OK. The unit written then must now be gone, as the states below show.
            Click(form.rgpSource->Button(1));
            Click(form.btnOk);
            QCOMPARE(rig.dialogs.Errors, QStringList{});
            QCOMPARE(rig.States(), (QStringList{"gone", "gone", "gone", "ours"}));
            const QString entry = rig.Entry(Place::ShortcutCurrentUser);
            if (const auto validated = ostrel::test::ValidateDesktopEntry(entry))
                QVERIFY2(validated->ExitCode == 0, qPrintable(validated->Output));
        }
    }
};

int main(int argc, char** argv) {
    // Widget tests never need a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt reads the platform variable when the application object is built, so it has to be set
    // before this line.
    QApplication application(argc, argv);
    SetupAutoStartTest test;
    return ostrel::test::RunWidgetTest(test, argc, argv);
}

#include "setup_autostart_test.moc"
