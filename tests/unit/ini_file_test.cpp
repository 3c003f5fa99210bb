/*
 * Checks how INI settings are read and written, using real files in a temporary folder. Tables
 * pair a file's text with the value a read must give, or with the exact bytes a write must leave,
 * so that hand-made formatting is covered as well. TIniFile goes back to the file at each call,
 * while TIniFileSnapshot keeps what it read until it writes itself. Failures are provoked with a
 * small mounted disk, an immutable folder, a pipe and missing paths; a refused write must raise
 * EIniFileException with the path in its first line. Tests that need the mount are skipped where
 * it cannot be made.
 */
#include "errors/exception.h"
#include "ini/ini_file.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <functional>
#include <future>
#include <iterator>
#include <optional>
#include <string>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Printable, NUL-safe forms for gtest messages.
std::string Text(const QString& s) {
    return s.toStdString();
}
std::string Bytes(const QByteArray& b) {
    return b.toStdString();
}

class IniFileTest : public ::testing::Test {
protected:
    // The order of these members matters: the path is built from the folder and the object from
    // the path. The file itself does not exist until a test writes it.
    TempDir FDir;
    QString FPath = FDir.File("ostrel.ini");
    TIniFile FIni{FPath};
};

// Runs a write that must fail and checks the message the user would see: the file, then the
// system's reason where there is one.
void ExpectWriteError(const std::function<void()>& write, const QString& path,
                      const QString& reason = {}) {
    // Only EIniFileException is caught; an exception of another type leaves the helper and fails
    // the test. With an empty `reason` just the first line of the message is checked.
    try {
        write();
        ADD_FAILURE() << "no exception for " << Text(path);
    } catch (const EIniFileException& e) {
        EXPECT_EQ(Text(e.Message().section(u'\n', 0, 0)), "Не удаётся записать в " + Text(path));
        if (!reason.isEmpty()) {
            EXPECT_EQ(Text(e.Message().section(u'\n', 1)), Text(reason));
        }
    }
}

TEST_F(IniFileTest, ReadsWhatAHandWrittenFileMeans) {
    struct Case {
        const char* Content;
        const char* Section;
        const char* Key;
        const char* Expected;
    };
    // No row's file holds this text, so an absent key can be told from an empty value: "K=" must
    // give "" and not the default.
    const char* const missing = "<default>";
    // Names match without regard to case, beyond ASCII too. Quotes are removed only as a matching
    // pair, so 'v' gives v while a lone quote stays. The first section and the first key of a name
    // win: with K=1 under [S] and K=2, L=3 under a later [s], K reads 1 and L is not found. A
    // header without its closing bracket still ends the section before it but opens none, so the L
    // below [Broken belongs to nobody.
    const Case cases[] = {
        {"[S]\nK=v\n", "S", "K", "v"},
        {"[Serial]\nBaud=9600\n", "SERIAL", "bAUD", "9600"},
        {"[Größe]\nÄrger=ja\n", "GRÖßE", "äRGER", "ja"},
        {"  [ S ]  \n  K  =  v w  \n", "S", "K", "v w"},
        {"[S]\nK=v\n", " S ", " K ", "v"},
        {"[S]\nK=\"  v  \"\n", "S", "K", "  v  "},
        {"[S]\nK='v'\n", "S", "K", "v"},
        {"[S]\nK=\"v'\n", "S", "K", "\"v'"},
        {"[S]\nK=\"\n", "S", "K", "\""},
        {"[S]\nK=\n", "S", "K", ""},
        {"[S]\nK=a=b\n", "S", "K", "a=b"},
        {"[S]\r\nK=v\r\n", "S", "K", "v"},
        {"[A]\r\nX=1\n[S]\nK=v\r\n", "S", "K", "v"},
        {"[S]\rK=v\r", "S", "K", "v"},
        {"\xEF\xBB\xBF[S]\nK=v\n", "S", "K", "v"},
        {"[S]\nK=v", "S", "K", "v"},
        {"[S] ; note\nK=v\n", "S", "K", "v"},
        {"[S]\n;K=c\n#K=d\n\n\nK=v\n", "S", "K", "v"},
        {"[S]\n;K=c\n", "S", ";K", missing},
        {"[S]\nK\n", "S", "K", missing},
        {"K=v\n[S]\n", "S", "K", missing},
        {"[S]\nK=1\nK=2\n", "S", "K", "1"},
        {"[S]\nK=1\n[s]\nK=2\nL=3\n", "S", "K", "1"},
        {"[S]\nK=1\n[s]\nK=2\nL=3\n", "S", "L", missing},
        {"[A]\nK=v\n[S]\n", "S", "K", missing},
        {"[S]\nK=v\n", "T", "K", missing},
        {"", "S", "K", missing},
        // Damaged files: the readable parts still count.
        {"[S]\n\xFF\xFE=\xC3\nK=v\xFF\n", "S", "K", "v\xEF\xBF\xBD"},
        {"[S]\nK=v\n[Broken\nL=w\n", "S", "K", "v"},
        {"[S]\nK=v\n[Broken\nL=w\n", "S", "L", missing},
        {"[S]\nK=v\n[Broken\nL=w\n", "Broken", "L", missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "file " << testing::PrintToString(std::string(c.Content))
                                        << ", [" << c.Section << "] " << c.Key);
        // One object serves all the rows, which works only because each read goes to the file
        // again.
        WriteFile(FPath, c.Content);
        EXPECT_EQ(Text(FIni.ReadString(QString::fromUtf8(c.Section), QString::fromUtf8(c.Key),
                                       QString::fromUtf8(missing))),
                  c.Expected);
    }
}

TEST_F(IniFileTest, MissingFileOrFolderGivesDefaultsAndIsNotCreated) {
    // The path of a folder can be opened but not read as a file; TIniFile hides that from readers
    // and gives the default.
    TIniFile folder(FDir.Path());
    for (const TIniFile* ini : {&FIni, &folder}) {
        EXPECT_EQ(Text(ini->ReadString("S", "K", "dflt")), "dflt");
        EXPECT_EQ(ini->ReadInteger("S", "K", 7), 7);
        EXPECT_TRUE(ini->ReadBool("S", "K", true));
        EXPECT_FALSE(ini->ReadBool("S", "K", false));
    }
    EXPECT_FALSE(QFile::exists(FPath));
}

TEST_F(IniFileTest, ReadsIntegers) {
    struct Case {
        const char* Text;
        int Expected;
    };
    // No row spells this number, so a refused text cannot be mistaken for a parsed one.
    const int dflt = -999;
    // Decimal text must fit an int, so 2147483648, one above INT_MAX, gives the default.
    // Hexadecimal text is taken as a 32-bit pattern instead: 0xFFFFFFFF is -1, and 0x100000000,
    // which needs a 33rd bit, is refused. Leading zeros do not mean octal, and a sign before 0x or
    // a plus sign is not accepted.
    const Case cases[] = {
        {"0", 0},
        {"42", 42},
        {"-17", -17},
        {"-0", 0},
        {"007", 7},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"0x1F", 31},
        {"0XfF", 255},
        {"0x0000000010", 16},
        {"0x7FFFFFFF", INT_MAX},
        {"0xFFFFFFFF", -1},
        {"  12  ", 12},
        {"\"12\"", 12},
        {"2147483648", dflt},
        {"-2147483649", dflt},
        {"99999999999999999999999", dflt},
        {"0x100000000", dflt},
        {"", dflt},
        {"12abc", dflt},
        {"abc", dflt},
        {"1.5", dflt},
        {"1 2", dflt},
        {"+5", dflt},
        {"-", dflt},
        {"--1", dflt},
        {"0x", dflt},
        {"0xG", dflt},
        {"-0x10", dflt},
        {"x10", dflt},
        {"٣", dflt}, // a non-ASCII digit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "value \"" << c.Text << "\"");
        WriteFile(FPath, QByteArray("[S]\nK=") + c.Text + "\n");
        EXPECT_EQ(FIni.ReadInteger("S", "K", dflt), c.Expected);
    }
}

TEST_F(IniFileTest, ReadsBooleansAsIntegers) {
    struct Case {
        const char* Text;
        std::optional<bool> Expected; // none: the default
    };
    // Any integer other than zero is true, negative and hexadecimal ones included. Words such as
    // "true" are no integers and so leave the default in force.
    const Case cases[] = {
        {"1", true},  {"0", false},  {"2", true}, {"-1", true}, {"0x0", false}, {"0x10", true},
        {"true", {}}, {"false", {}}, {"yes", {}}, {"", {}},     {"1x", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "value \"" << c.Text << "\"");
        WriteFile(FPath, QByteArray("[S]\nK=") + c.Text + "\n");
        // With both defaults, a valid value must ignore the default and a refused one must follow
        // it; a single default could match by chance.
        for (const bool dflt : {false, true})
            EXPECT_EQ(FIni.ReadBool("S", "K", dflt), c.Expected.value_or(dflt));
    }
}

TEST_F(IniFileTest, WriteChangesOnlyTheOneValueOfAHandWrittenFile) {
    // The text mixes what a rewrite could easily lose: a byte order mark, CRLF endings, comments,
    // blank lines, odd spacing and a second Baud in another section.
    const QByteArray original = "\xEF\xBB\xBF"
                                "; Ostrel settings, edited by hand\r\n"
                                "\r\n"
                                "[Port]\r\n"
                                "Name = /dev/ttyUSB0\r\n"
                                "  bAuD\t=\t9600   \r\n"
                                "# parity is fixed\r\n"
                                "Parity=N\r\n"
                                "\r\n"
                                "[Log]\r\n"
                                "Folder=\"/var/log/ostrel\"\r\n"
                                "Baud=1\r\n";
    WriteFile(FPath, original);

    FIni.WriteString("port", "Baud", "115200");

    QByteArray expected = original;
    // The key's spelling and the tabs around the equals sign stay. The three spaces after the old
    // value go with it.
    expected.replace("  bAuD\t=\t9600   \r\n", "  bAuD\t=\t115200\r\n");
    EXPECT_EQ(Bytes(ReadFile(FPath)), Bytes(expected));
    EXPECT_EQ(FIni.ReadInteger("Port", "Baud", 0), 115200);
    EXPECT_EQ(FIni.ReadInteger("Log", "Baud", 0), 1);
}

TEST_F(IniFileTest, WritePlacesKeysAndSections) {
    struct Case {
        const char* Before; // nullptr: no file
        const char* Section;
        const char* Key;
        const char* Value;
        const char* After;
    };
    // Added lines take the line ending the file already uses. A file without a final line break
    // stays so when a key is added at its end, but a new section is written with one. In a value
    // each CR and each LF becomes a space, so "a\r\nb" turns into "a  b" with two. Values with
    // outer spaces or outer quotes are wrapped in double quotes, since a read would strip them
    // otherwise.
    const Case cases[] = {
        // Creating the file, and a file with nothing in it.
        {nullptr, "S", "K", "v", "[S]\nK=v\n"},
        {"", "S", "K", "v", "[S]\nK=v\n"},
        {"\xEF\xBB\xBF", "S", "K", "v", "\xEF\xBB\xBF[S]\nK=v\n"},
        // In place: first occurrence only, key spelling and spacing kept.
        {"[S]\nK=1\nK=2\n", "S", "K", "x", "[S]\nK=x\nK=2\n"},
        {"[S]\nA=1\n[S]\nK=2\n", "S", "K", "x", "[S]\nA=1\nK=x\n[S]\nK=2\n"},
        {"[Sec]\n  kEy = old value \n", "SEC", "Key", "new", "[Sec]\n  kEy = new\n"},
        {"[S]\nK=1", "S", "K", "2", "[S]\nK=2"},
        // New key after the section's last key, before its trailing comments and blank lines.
        {"[A]\nX=1\n; about B\n\n[B]\nY=2\n", "A", "Z", "3",
         "[A]\nX=1\nZ=3\n; about B\n\n[B]\nY=2\n"},
        {"[A]\n\n[B]\n", "A", "K", "v", "[A]\nK=v\n\n[B]\n"},
        {"[A]\nX=1", "A", "K", "v", "[A]\nX=1\nK=v"},
        {"[A]\r\nX=1\r\n", "A", "K", "v", "[A]\r\nX=1\r\nK=v\r\n"},
        // New section at the end.
        {"[A]\nX=1\n\n", "B", "K", "v", "[A]\nX=1\n\n[B]\nK=v\n"},
        {"[A]\nX=1", "B", "K", "v", "[A]\nX=1\n[B]\nK=v\n"},
        {"[A]\r\nX=1\r\n", "B", "K", "v", "[A]\r\nX=1\r\n[B]\r\nK=v\r\n"},
        {"K=orphan\n", "S", "K", "v", "K=orphan\n[S]\nK=v\n"},
        {"[A\nK=1\n", "A", "K", "v", "[A\nK=1\n[A]\nK=v\n"},
        // Values that would break the line or not read back as written.
        {"[S]\nK=1\n", "S", "K", "a\r\nb\nc\rd", "[S]\nK=a  b c d\n"},
        {nullptr, "S", "K", " padded ", "[S]\nK=\" padded \"\n"},
        {nullptr, "S", "K", "'q'", "[S]\nK=\"'q'\"\n"},
        {nullptr, " S ", " K ", "v", "[S]\nK=v\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "file " << testing::PrintToString(std::string(c.Before ? c.Before : "-"))
                     << ", [" << c.Section << "] " << c.Key);
        // Rows with no `Before` need the file gone, as the row before them has left one.
        QFile::remove(FPath);
        if (c.Before)
            WriteFile(FPath, c.Before);
        FIni.WriteString(QString::fromUtf8(c.Section), QString::fromUtf8(c.Key),
                         QString::fromUtf8(c.Value));
        EXPECT_EQ(Bytes(ReadFile(FPath)), c.After);
    }
}

TEST_F(IniFileTest, WrittenValuesReadBackUnchanged) {
    // These are values that reading would trim, unquote or take for syntax if they were stored
    // carelessly. All of them go into one section as K0 to K11, so a later write must not disturb
    // an earlier value either.
    const char* const values[] = {
        "plain", "",         " padded ", "\ttab",           "\"quoted\"",      "'single'",
        "\"",    "'mixed\"", "a=b",      "; not a comment", "[not a section]", "ünïcødé ✓",
    };
    for (int i = 0; i < int(std::size(values)); ++i)
        FIni.WriteString("S", QStringLiteral("K%1").arg(i), QString::fromUtf8(values[i]));
    for (int i = 0; i < int(std::size(values)); ++i)
        EXPECT_EQ(Text(FIni.ReadString("S", QStringLiteral("K%1").arg(i), "?")), values[i]);
}

TEST_F(IniFileTest, WritesIntegersAndBooleansAsDecimal) {
    FIni.WriteInteger("S", "Min", INT_MIN);
    FIni.WriteInteger("S", "Max", INT_MAX);
    FIni.WriteBool("S", "On", true);
    FIni.WriteBool("S", "Off", false);
    // The first write creates the file and the section, and the others each add their key after
    // the last one, so the lines stand in call order.
    EXPECT_EQ(Bytes(ReadFile(FPath)), "[S]\nMin=-2147483648\nMax=2147483647\nOn=1\nOff=0\n");
    EXPECT_EQ(FIni.ReadInteger("S", "Min", 0), INT_MIN);
    EXPECT_EQ(FIni.ReadInteger("S", "Max", 0), INT_MAX);
    EXPECT_TRUE(FIni.ReadBool("S", "On", false));
    EXPECT_FALSE(FIni.ReadBool("S", "Off", true));
}

TEST_F(IniFileTest, ObjectsOnOneFileSeeEachOthersWrites) {
    TIniFile other(FPath);
    FIni.WriteString("S", "A", "1");
    EXPECT_EQ(Text(other.ReadString("S", "A", "?")), "1");

    other.WriteString("S", "B", "2");
    // A exists already and is changed in place, while B above was new to the section.
    other.WriteString("S", "A", "3");
    EXPECT_EQ(Text(FIni.ReadString("S", "A", "?")), "3");
    EXPECT_EQ(Text(FIni.ReadString("S", "B", "?")), "2");

    // Nor is anything cached between calls of one object.
    WriteFile(FPath, "[S]\nA=edited\n");
    EXPECT_EQ(Text(FIni.ReadString("S", "A", "?")), "edited");
    // The write starts from the file as it is now. B=2 from the earlier writes must not come back,
    // and the outside edit must survive.
    FIni.WriteString("S", "C", "4");
    EXPECT_EQ(Bytes(ReadFile(FPath)), "[S]\nA=edited\nC=4\n");
}

TEST_F(IniFileTest, DamagedFileIsReadAndKeptWhenWritten) {
    // QByteArrayLiteral takes its length from the literal, so the NUL bytes inside are kept; a
    // plain conversion from const char* would stop at the first one. The middle line has a key of
    // 1 << 20 bytes, and the text ends in a bare bracket without a line break.
    const QByteArray original = QByteArrayLiteral("[S]\r\nK=v\r\n\0\x01\xFF\xFE\xC3(=\x80\r\n"
                                                  "L=after junk\r\n") +
                                QByteArray(1 << 20, 'x') +
                                QByteArrayLiteral("=long\n\0\r\nM=after long\r\n"
                                                  "[Broken\r\nN=under broken\r\n[");
    WriteFile(FPath, original);
    // Confirms that the NULs and the long line really reached the disk before anything is
    // concluded from reading them.
    ASSERT_EQ(ReadFile(FPath).size(), original.size());

    EXPECT_EQ(Text(FIni.ReadString("S", "K", "?")), "v");
    EXPECT_EQ(Text(FIni.ReadString("S", "L", "?")), "after junk");
    EXPECT_EQ(Text(FIni.ReadString("S", "M", "?")), "after long");
    // The broken header has closed S without opening a section, so N can be found under neither
    // name.
    EXPECT_EQ(Text(FIni.ReadString("S", "N", "?")), "?");
    EXPECT_EQ(Text(FIni.ReadString("Broken", "N", "?")), "?");
    FIni.WriteString("S", "K", "w");
    FIni.WriteString("T", "N", "1");

    QByteArray expected = original;
    // "[S]\r\n" takes 5 bytes, so the 3 bytes of "K=v" start at offset 5.
    expected.replace(5, 3, "K=w");
    // The first line break here ends the unfinished bracket line; without it the new header would
    // be glued to that line. The added lines use CRLF although one line of the file ends in a bare
    // LF.
    expected += "\r\n[T]\r\nN=1\r\n";
    const QByteArray written = ReadFile(FPath);
    EXPECT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected);
    EXPECT_EQ(Text(FIni.ReadString("S", "K", "?")), "w");
    EXPECT_EQ(FIni.ReadInteger("T", "N", 0), 1);
}

TEST_F(IniFileTest, FailedWriteRaisesWithThePath) {
    WriteFile(FDir.File("plain"), "not a folder");
    ASSERT_TRUE(QDir(FDir.Path()).mkdir("folder"));
    // The last path keeps its trailing slash, and the message must show it exactly as it was
    // given.
    const QString paths[] = {
        FDir.File("plain/ostrel.ini"),   // ENOTDIR
        FDir.File("missing/ostrel.ini"), // no such folder
        FDir.File("folder"),             // exists but cannot be read as a file
        FDir.File("folder/"),
    };
    for (const QString& path : paths) {
        SCOPED_TRACE(Text(path));
        TIniFile ini(path);
        ExpectWriteError([&] { ini.WriteString("S", "K", "v"); }, path);
        ExpectWriteError([&] { ini.WriteInteger("S", "K", 1); }, path);
        ExpectWriteError([&] { ini.WriteBool("S", "K", true); }, path);
    }
    // A failed write must not create the missing parent folder, nor touch the file or folder that
    // stood in its way.
    EXPECT_FALSE(QFileInfo::exists(FDir.File("missing")));
    EXPECT_TRUE(QFileInfo(FDir.File("folder")).isDir());
    EXPECT_EQ(Bytes(ReadFile(FDir.File("plain"))), "not a folder");
}

TEST_F(IniFileTest, NamesThatCannotBeWrittenSafelyRaise) {
    struct Case {
        const char* Section;
        const char* Key;
    };
    // Each of these names is refused, not altered. A key "a=b" would give the line "a=b=x", which
    // reads back as key a with value "b=x"; a key that starts with ; or # would turn into a
    // comment, and a line break would split the entry. Two spaces count as empty because names are
    // trimmed.
    const Case cases[] = {
        {"S", "a=b"}, {"S", "a]b"},  {"S", "a\nb"}, {"S", "a\rb"}, {"S", ""},
        {"S", "  "},  {"S", ";K"},   {"S", "#K"},   {"S", "[K"},   {"a]b", "K"},
        {"a=b", "K"}, {"a\nb", "K"}, {"a\rb", "K"}, {"", "K"},
    };
    const QByteArray original = "[S]\nK=v\n";
    WriteFile(FPath, original);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(std::string(c.Section)) << " "
                                        << testing::PrintToString(std::string(c.Key)));
        ExpectWriteError([&] { FIni.WriteString(c.Section, c.Key, "x"); }, FPath);
    }
    EXPECT_EQ(Bytes(ReadFile(FPath)), Bytes(original));
}

QStringList Entries(const QString& folder) {
    // Hidden brings out leftovers whose names start with a dot, and System brings out pipes and
    // other special files. The result is sorted by name, so the expected lists are too.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

const QByteArray StoredSettings = "[Common]\ncbxStartLog_Checked=1\n[Log]\n"
                                  "edtLogPath_Text=/srv/ostrel/LogFiles/\n[Main]\nfrmMain_Top=12\n";

TEST_F(IniFileTest, AFullDiskLeavesTheFileAsItWasAndSaysWhy) {
    // Mounting may be impossible where the test runs; the test is then skipped, not failed.
    test::SmallDisk disk(FDir.File("disk"), 64);
    if (!disk.Mounted())
        GTEST_SKIP() << Text(disk.Reason());
    const QString path = disk.Path() + "/ostrel.ini";
    // The settings have to be stored before Fill takes the remaining space.
    WriteFile(path, StoredSettings);
    disk.Fill();
    TIniFile ini(path);
    // Going from 12 to 439 adds a single byte, and the next write adds more than 8192. Both must
    // be refused with the system's own reason.
    ExpectWriteError([&] { ini.WriteInteger("Main", "frmMain_Top", 439); }, path,
                     "No space left on device");
    ExpectWriteError([&] { ini.WriteString("Log", "edtLogPrefix_Text", QString(8192, u'x')); },
                     path, "No space left on device");
    EXPECT_EQ(Bytes(ReadFile(path)), Bytes(StoredSettings));
    // .filler comes from Fill. Nothing else may lie beside the settings, so a new copy begun and
    // given up must be removed.
    EXPECT_EQ(Entries(disk.Path()), (QStringList{".filler", "ostrel.ini"}));
}

// A folder nobody may create files in, whose files stay writable: even root is refused.
bool MakeImmutable(const QString& folder) {
    // The flags are set through a descriptor, and a folder can be opened only for reading.
    const int handle = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    int flags = 0;
    // The present flags are read first and the new one is added to them, so the folder's other
    // attributes survive. The chain stops at the first failure, and the result is then false,
    // which callers take as a reason to skip.
    const bool done = handle != -1 && ::ioctl(handle, FS_IOC_GETFLAGS, &flags) == 0 &&
                      (flags |= FS_IMMUTABLE_FL, ::ioctl(handle, FS_IOC_SETFLAGS, &flags) == 0);
    if (handle != -1)
        ::close(handle);
    return done;
}

TEST_F(IniFileTest, AFolderThatTakesNoNewFileIsWrittenInPlaceButNeverHalfway) {
    test::SmallDisk disk(FDir.File("disk"), 64);
    if (!disk.Mounted())
        GTEST_SKIP() << Text(disk.Reason());
    const QString folder = disk.Path() + "/settings";
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString path = folder + "/ostrel.ini";
    // The file must exist before the folder becomes immutable, since nothing can be created there
    // afterwards. An ordinary umask would not produce the mode 0604 set next, so a file made anew
    // would be noticed in the mode check.
    WriteFile(path, StoredSettings);
    ::chmod(QFile::encodeName(path).constData(), 0604);
    if (!MakeImmutable(folder))
        GTEST_SKIP() << "the small disk takes no immutable flag";
    TIniFile ini(path);

    // No second file can be made beside this one, so the new text has to go into the existing
    // file.
    ini.WriteInteger("Main", "frmMain_Top", 439);
    QByteArray expected = StoredSettings;
    expected.replace("frmMain_Top=12", "frmMain_Top=439");
    EXPECT_EQ(Bytes(ReadFile(path)), Bytes(expected));
    // The text shrinks by two bytes, from 439 to 4. Without cutting the file to its new length,
    // the last two bytes of the old text would remain at the end.
    ini.WriteInteger("Main", "frmMain_Top", 4);
    expected.replace("frmMain_Top=439", "frmMain_Top=4");
    EXPECT_EQ(Bytes(ReadFile(path)), Bytes(expected)) << "a shorter file leaves no tail";
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, mode_t(0604));

    // Writing in place is the risky path on a full disk, because the old text could be partly
    // overwritten before the space runs out. The file must still hold the whole text of the last
    // good write.
    disk.Fill();
    ExpectWriteError([&] { ini.WriteString("Log", "edtLogPrefix_Text", QString(8192, u'x')); },
                     path, "No space left on device");
    EXPECT_EQ(Bytes(ReadFile(path)), Bytes(expected));
}

TEST_F(IniFileTest, ALinkToTheFileIsFollowedAndStaysALink) {
    ASSERT_TRUE(QDir(FDir.Path()).mkpath("dotfiles"));
    const QString target = FDir.File("dotfiles/ostrel.ini");
    WriteFile(target, StoredSettings);
    // The link's target is relative, so it is resolved from the folder of the link and not from
    // the working directory.
    ASSERT_EQ(::symlink("dotfiles/ostrel.ini", QFile::encodeName(FPath).constData()), 0);

    FIni.WriteInteger("Main", "frmMain_Top", 439);
    QByteArray expected = StoredSettings;
    expected.replace("frmMain_Top=12", "frmMain_Top=439");
    // The target is read by its own path. Had the write replaced the link with a file, the target
    // would still hold 12.
    EXPECT_EQ(Bytes(ReadFile(target)), Bytes(expected));
    EXPECT_EQ(QFileInfo(FPath).symLinkTarget(), target);
    EXPECT_EQ(Entries(FDir.File("dotfiles")), QStringList{"ostrel.ini"});
}

// The read's error: the file, then the system's reason.
std::string ReadError(const std::function<void()>& read) {
    // Returns the whole message for one comparison. The fallback text makes a missing exception
    // fail that comparison in a readable way.
    try {
        read();
    } catch (const EIniFileException& e) {
        return Text(e.Message());
    }
    return "no exception";
}

// Run on a thread of its own: an open that waits on a pipe is ended by opening its other side,
// so that a fault shows as a failure, not a hung test.
void WithoutBlocking(const QString& pipe, const std::function<void()>& steps) {
    // The first wait lasts 30 seconds; after a timeout the loop polls every 10 ms, because the
    // steps may open the pipe more than once and each open needs its own release. Opening the
    // write side with O_NONBLOCK returns at once: it fails when nobody is reading, and close then
    // gets -1, which does no harm. The loop has to finish before the future is destroyed, as the
    // future of std::async waits for its thread.
    auto done = std::async(std::launch::async, steps);
    bool blocked = false;
    while (done.wait_for(blocked ? std::chrono::milliseconds(10) : std::chrono::seconds(30)) ==
           std::future_status::timeout) {
        blocked = true;
        ::close(::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK));
    }
    EXPECT_FALSE(blocked) << "blocked on " << Text(pipe);
    // get passes on an exception thrown by the steps, which would otherwise be lost with the
    // thread.
    done.get();
}

TEST(IniFileReadTest, WhatIsNoRegularFileIsRefusedWithoutWaitingAndKept) {
    TempDir dir;
    const struct {
        const char* What;
        std::function<void(const QString&)> Make;
        const char* Reason;
    } cases[] = {
        {"pipe",
         [](const QString& path) {
             ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
         },
         "Not a regular file"},
        {"folder", [](const QString& path) { ASSERT_TRUE(QDir().mkdir(path)); }, "Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const QString path = dir.File(QString::fromLatin1(c.What));
        // An ASSERT inside Make ends only the lambda. The lstat below is what stops the test if
        // nothing was created.
        c.Make(path);
        struct stat before {};
        // lstat looks at the entry without opening it, so it cannot wait on the pipe.
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &before), 0);
        WithoutBlocking(path, [&] {
            // The two classes differ here: the snapshot raises while it is being made, whereas
            // TIniFile reads the default and raises only on a write.
            EXPECT_EQ(ReadError([&] { TIniFileSnapshot snapshot(path); }),
                      "Не удаётся прочитать файл настроек " + Text(path) + "\n" + c.Reason);
            TIniFile ini(path);
            EXPECT_EQ(Text(ini.ReadString("S", "K", "dflt")), "dflt");
            ExpectWriteError([&] { ini.WriteString("S", "K", "v"); }, path,
                             QString::fromLatin1(c.Reason));
        });
        struct stat after {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &after), 0);
        // st_mode holds the file type as well as the permissions, so a pipe replaced by a regular
        // file would be noticed.
        EXPECT_EQ(after.st_mode, before.st_mode);
    }
    EXPECT_EQ(Entries(dir.Path()), (QStringList{"folder", "pipe"})) << "nothing beside them";
}

// A file named on the command line must be there; elsewhere a missing one is a first run.
TEST(IniFileReadTest, AMissingFileIsEmptyUnlessRefused) {
    TempDir dir;
    const QString path = dir.File(QStringLiteral("ostrel.ini"));
    EXPECT_EQ(Text(TIniFileSnapshot(path).ReadString("S", "K", "dflt")), "dflt");
    // The same path is refused only when the caller asks for it, and the message then carries the
    // system's reason.
    EXPECT_EQ(ReadError([&] { TIniFileSnapshot snapshot(path, TMissingIniFile::Refused); }),
              "Не удаётся прочитать файл настроек " + Text(path) + "\nNo such file or directory");
    WriteFile(path, "[S]\nK=v\n");
    EXPECT_EQ(Text(TIniFileSnapshot(path, TMissingIniFile::Refused).ReadString("S", "K", "-")),
              "v");
    // Below a name that is no folder there is no file either.
    const QString below = path + QStringLiteral("/ostrel.ini");
    // The system reports another error here than for a missing name, ENOTDIR and not ENOENT, but
    // by default both count as an absent file.
    EXPECT_EQ(Text(TIniFileSnapshot(below).ReadString("S", "K", "dflt")), "dflt");
    EXPECT_EQ(ReadError([&] { TIniFileSnapshot snapshot(below, TMissingIniFile::Refused); }),
              "Не удаётся прочитать файл настроек " + Text(below) + "\nNot a directory");
    EXPECT_FALSE(QFile::exists(dir.File(QStringLiteral("none"))));
}

// Read once: the values it was made from, then its own writes, which reach the file too.
TEST(IniFileSnapshotTest, ReadsTheFileAsReadAndItsOwnWrites) {
    TempDir dir;
    const QString path = dir.File(QStringLiteral("ostrel.ini"));
    WriteFile(path, "[Port]\nSpeed=9600\n");
    TIniFileSnapshot snapshot(path);
    // This outside edit comes after the snapshot was read, so the next read must still give 9600.
    WriteFile(path, "[Port]\nSpeed=1200\n");
    EXPECT_EQ(snapshot.ReadInteger(QStringLiteral("Port"), QStringLiteral("Speed"), 0), 9600);
    // The write starts from the file on disk, not from the values held. It keeps the edited Speed,
    // and from then on the snapshot reads 1200 as well.
    snapshot.WriteInteger(QStringLiteral("Port"), QStringLiteral("Bits"), 7);
    EXPECT_EQ(snapshot.ReadInteger(QStringLiteral("Port"), QStringLiteral("Speed"), 0), 1200);
    EXPECT_EQ(snapshot.ReadInteger(QStringLiteral("Port"), QStringLiteral("Bits"), 0), 7);
    EXPECT_EQ(ReadFile(path), QByteArray("[Port]\nSpeed=1200\nBits=7\n"));
    EXPECT_EQ(TIniFileSnapshot(dir.File(QStringLiteral("none.ini")))
                  .ReadString(QStringLiteral("Port"), QStringLiteral("Speed"), QStringLiteral("-")),
              QStringLiteral("-"));
}

} // namespace
} // namespace ostrel
