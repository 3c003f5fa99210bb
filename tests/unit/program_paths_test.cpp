/*
 * Checks where the program keeps its settings and its own files: beside the executable for a
 * portable copy, in the user's folders for an installed one. Most tests fill in a PathEnvironment
 * by hand and pass it to ResolvePaths(), so the real home folder and the rights of whoever runs
 * them do not matter. One test reads the process's environment instead, to compare the result with
 * the autostart folder. The last covers the log folder that systemd hands to a service.
 */
#include "app/options.h"
#include "app/program_paths.h"
#include "desktop/autostart_places.h"
#include "support/environment_variable.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

// Lays out a program folder and a home under one temporary folder. Just bin is created: the
// executable and the home are paths with nothing behind them.
class ProgramPathsTest : public ::testing::Test {
protected:
    ProgramPathsTest() {
        environment.Home = dir.File(QStringLiteral("home"));
        // Reads the member at each call, so a test may change programFolderWritable later and the
        // next ResolvePaths() sees it.
        environment.Writable = [this](const QString&) { return programFolderWritable; };
        QDir().mkpath(dir.File(QStringLiteral("bin")));
    }
    QString Executable() const { return dir.File(QStringLiteral("bin/ostrel")); }

    TempDir dir;
    PathEnvironment environment;
    bool programFolderWritable = true;
    ProgramOptions options;
};

TEST_F(ProgramPathsTest, AWritableProgramFolderKeepsEverythingBesideTheProgram) {
    const ProgramPaths paths = ResolvePaths(options, Executable(), environment);
    EXPECT_TRUE(paths.Portable);
    EXPECT_EQ(paths.SettingsFile, dir.File(QStringLiteral("bin/ostrel.ini")));
    // The closing slash is part of the result, here and in the other tests.
    EXPECT_EQ(paths.ProgramFolder, dir.File(QStringLiteral("bin/")));
}

TEST_F(ProgramPathsTest, ASettingsFileBesideAReadOnlyProgramStillMakesItPortable) {
    programFolderWritable = false;
    WriteFile(dir.File(QStringLiteral("bin/ostrel.ini")), "[Log]\n");
    EXPECT_TRUE(ResolvePaths(options, Executable(), environment).Portable);
}

TEST_F(ProgramPathsTest, AnInstalledProgramUsesTheUsersOwnPlaces) {
    programFolderWritable = false;
    // No XDG folders are set yet, so both places are derived from Home.
    ProgramPaths paths = ResolvePaths(options, Executable(), environment);
    EXPECT_FALSE(paths.Portable);
    EXPECT_EQ(paths.SettingsFile, dir.File(QStringLiteral("home/.config/ostrel/ostrel.ini")));
    EXPECT_EQ(paths.ProgramFolder, dir.File(QStringLiteral("home/.local/share/ostrel/")));

    environment.XdgConfigHome = dir.File(QStringLiteral("config"));
    environment.XdgDataHome = dir.File(QStringLiteral("data"));
    paths = ResolvePaths(options, Executable(), environment);
    EXPECT_EQ(paths.SettingsFile, dir.File(QStringLiteral("config/ostrel/ostrel.ini")));
    EXPECT_EQ(paths.ProgramFolder, dir.File(QStringLiteral("data/ostrel/")));

    // Creates the folders themselves; for the settings that is the one the file will lie in.
    PreparePaths(paths);
    EXPECT_TRUE(QFileInfo(dir.File(QStringLiteral("config/ostrel"))).isDir());
    EXPECT_TRUE(QFileInfo(dir.File(QStringLiteral("data/ostrel"))).isDir());
}

// Root may write everywhere: the installed folder decides, and only a settings file beside the
// executable makes such a copy portable.
TEST_F(ProgramPathsTest, ACopyInTheInstalledFolderUsesTheUsersPlacesEvenWhereItMayWrite) {
    // A second name for bin: the paths differ as text but lead to the same folder.
    ASSERT_TRUE(QFile::link(dir.File(QStringLiteral("bin")), dir.File(QStringLiteral("usr-bin"))));
    struct Case {
        const char* installed;
        bool iniBeside;
        bool portable;
    };
    // The program folder is writable in every row, which alone would make the copy portable.
    // Naming it as the installed folder, in any of three spellings, overrides that, and a settings
    // file beside the program overrides it again. elsewhere/bin shares just its last part with the
    // program's folder and does not count.
    for (const Case& row :
         {Case{"bin", false, false}, Case{"bin/", false, false}, Case{"usr-bin", false, false},
          Case{"bin", true, true}, Case{"elsewhere/bin", false, true}}) {
        SCOPED_TRACE(row.installed);
        environment.InstalledFolder = dir.File(QString::fromLatin1(row.installed));
        if (row.iniBeside)
            WriteFile(dir.File(QStringLiteral("bin/ostrel.ini")), "[Log]\n");
        const ProgramPaths paths = ResolvePaths(options, Executable(), environment);
        EXPECT_EQ(paths.Portable, row.portable);
        EXPECT_EQ(paths.SettingsFile,
                  dir.File(row.portable ? QStringLiteral("bin/ostrel.ini")
                                        : QStringLiteral("home/.config/ostrel/ostrel.ini")));
        // A file left behind would make the next row portable for the wrong reason.
        QFile::remove(dir.File(QStringLiteral("bin/ostrel.ini")));
    }
}

TEST_F(ProgramPathsTest, ConfigOverridesBoth) {
    // Without the option, this would send both paths to the user's folders.
    environment.InstalledFolder = dir.File(QStringLiteral("bin"));
    options.ConfigFile = dir.File(QStringLiteral("etc/recorder.ini"));
    const ProgramPaths paths = ResolvePaths(options, Executable(), environment);
    EXPECT_EQ(paths.SettingsFile, dir.File(QStringLiteral("etc/recorder.ini")));
    EXPECT_EQ(paths.ProgramFolder, dir.File(QStringLiteral("etc/")));
}

// Settings and autostart read the user's folders by one rule: a relative XDG value is ignored.
TEST_F(ProgramPathsTest, SettingsAndAutostartAgreeOnTheUsersConfigFolder) {
    const QString home = dir.File(QStringLiteral("home"));
    // Set in the real environment, because OfThisProcess() and ForThisUser() are not given these
    // values.
    EnvironmentVariable homeVariable("HOME", home.toUtf8());
    EnvironmentVariable config("XDG_CONFIG_HOME", "relative/cfg");
    EnvironmentVariable data("XDG_DATA_HOME", "relative/data");
    PathEnvironment process = PathEnvironment::OfThisProcess(QString());
    // The temporary folder can normally be written to, which would make the copy portable and
    // leave the XDG rule untested.
    process.Writable = [](const QString&) { return false; };

    const ProgramPaths paths = ResolvePaths(options, Executable(), process);
    EXPECT_EQ(paths.SettingsFile, home + QStringLiteral("/.config/ostrel/ostrel.ini"));
    EXPECT_EQ(paths.ProgramFolder, home + QStringLiteral("/.local/share/ostrel/"));
    EXPECT_EQ(AutoStartPlaces::ForThisUser().StartupFolder(AutoStartScope::CurrentUser),
              home + QStringLiteral("/.config/autostart"));
}

// systemd's LOGS_DIRECTORY: the first of its folders, with the separator the log names need.
TEST(ServiceLogFolderTest, IsTheFirstOfSystemdsLogFolders) {
    // Nothing in, nothing out: a slash added here would mean the root folder.
    EXPECT_EQ(ServiceLogFolder(QString()), QString());
    EXPECT_EQ(ServiceLogFolder(QStringLiteral("/var/log/ostrel/site1")),
              QStringLiteral("/var/log/ostrel/site1/"));
    // A slash that is already there is not doubled.
    EXPECT_EQ(ServiceLogFolder(QStringLiteral("/var/log/ostrel/site1/")),
              QStringLiteral("/var/log/ostrel/site1/"));
    // systemd separates several folders with colons.
    EXPECT_EQ(ServiceLogFolder(QStringLiteral("/var/log/a:/var/log/b")),
              QStringLiteral("/var/log/a/"));
}

} // namespace
} // namespace ostrel::test
