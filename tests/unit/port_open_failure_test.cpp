/*
 * Checks the text that explains why a port could not be opened, and the verdict on whether waiting
 * may mend it. The tests set up real conditions where they can: a pseudo terminal is the device,
 * temporary folders hold links and lock files, and a helper process takes the device or tries to
 * open it. An errno, met or simply chosen, then goes with the path to the describing functions.
 * Where the outcome hangs on lock files or group membership, the facts are passed in as well, from
 * ProbePort() or filled in by hand. Texts are matched by fragments, since parts of them come from
 * the system.
 */
#include "ports/port_open_failure.h"

#include "support/pseudo_terminal.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel {
namespace {

using test::PseudoTerminal;
using test::TempDir;

// The first line follows the error as well as the path: a regular file gives NotACommHandle with
// ENOTTY but OpenFailed with EACCES.
const QString OpenFailed = QStringLiteral("Error opening com port");
// The blank at the end counts, as first lines are compared whole.
const QString NotACommHandle = QStringLiteral("File handle is not a comm handle. ");

// Gives the whole text when it has no line feed.
QString FirstLine(const QString& text) {
    return text.section(u'\n', 0, 0);
}

// The wording depends on the system and its locale, so expected texts take it from strerror() at
// run time.
QString SystemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The test's own helper program, run beside the test as the other side of a conflict.
class Probe {
public:
    // Does not wait for the program to get anywhere: a test calls Said() before it relies on the
    // device being held.
    explicit Probe(const QStringList& arguments) {
        FProcess.start(QStringLiteral(OSTREL_PORT_OPEN_PROBE), arguments);
    }
    // Closing its input asks the probe to end, and kill() follows if it does not in time. The
    // second wait lets the kill take effect before FProcess is destroyed. Tests declare the
    // terminal before the probe, so the terminal outlives the process that holds it.
    ~Probe() {
        FProcess.closeWriteChannel();
        if (!FProcess.waitForFinished(test::Patience())) {
            FProcess.kill();
            FProcess.waitForFinished(test::Patience());
        }
    }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    // Whether it said `word` on its standard output before the deadline.
    bool Said(const QByteArray& word) {
        // Output may come in parts, so it is gathered in FOutput and the whole is searched. The
        // wait also stops when the process has ended, so a probe that fails at once does not use
        // up the deadline; the word is therefore looked for once more afterwards.
        return test::WaitUntil([&] {
                   FOutput += FProcess.readAllStandardOutput();
                   return FOutput.contains(word) || FProcess.state() == QProcess::NotRunning;
               }) &&
               FOutput.contains(word);
    }
    qint64 Pid() const { return FProcess.processId(); }
    QByteArray Output() const { return FOutput; }

    // Ends the probe before its scope does and tells whether it ended in time. The destructor then
    // finds no process left to stop.
    bool Finish() {
        FProcess.closeWriteChannel();
        return FProcess.waitForFinished(test::Patience());
    }

private:
    QProcess FProcess;
    // Said() drains the process's output into this, so failure messages have to take it from here.
    QByteArray FOutput;
};

QString ProgramAndPid(qint64 pid) {
    return QStringLiteral("«port_open_probe» (pid %1)").arg(pid);
}

// And whether waiting may mend it: a device that is not there may come, a busy one be let go.
TEST(PortOpenFailureTest, SaysWhatIsWrongWithThePath) {
    TempDir dir;
    test::WriteFile(dir.File("capture.txt"), "not a port");
    ASSERT_TRUE(QDir(dir.Path()).mkpath("by-id"));
    // Never created, so the link below leads nowhere; a symbolic link can be made all the same.
    const QString gone = dir.File("ttyUSB7");
    const QString link = dir.File("by-id/usb-FTDI_FT232R-if00-port0");
    ASSERT_TRUE(QFile::link(gone, link));
    PseudoTerminal terminal;
    ASSERT_TRUE(terminal.IsOpen());
    const QString toTerminal = dir.File("by-id/usb-Prolific-if00-port0");
    ASSERT_TRUE(QFile::link(terminal.SlavePath(), toTerminal));

    // First is the exact first line; each part of Says must occur somewhere. The error is given,
    // not provoked, so a live terminal can also stand for one that answers ENXIO or EIO.
    struct Case {
        const char* Name;
        QString Device;
        int Error;
        QString First;
        QStringList Says;
        PortAbsence Absence;
    };
    // The same error can lead to different verdicts. ENOENT is Missing for a path that is not
    // there, but None when no device is named, as waiting cannot bring one. EACCES speaks of
    // access for a terminal, and for a regular file adds that it is no port at all.
    const std::vector<Case> cases = {
        {"missing device",
         dir.File("ttyUSB9"),
         ENOENT,
         OpenFailed,
         {dir.File("ttyUSB9"), "не найдено", "отключено", SystemText(ENOENT)},
         PortAbsence::Missing},
        {"link to a device that went away",
         link,
         ENOENT,
         OpenFailed,
         {link, QStringLiteral("ссылка ведёт на %1, которого нет").arg(gone), "отключено"},
         PortAbsence::Missing},
        {"node without its device",
         terminal.SlavePath(),
         ENXIO,
         OpenFailed,
         {"самого устройства за ним нет", SystemText(ENXIO)},
         PortAbsence::Missing},
        {"regular file",
         dir.File("capture.txt"),
         ENOTTY,
         NotACommHandle,
         {dir.File("capture.txt"), "не последовательный порт: это обычный файл"},
         PortAbsence::None},
        {"folder", dir.Path(), EISDIR, NotACommHandle, {"это папка"}, PortAbsence::None},
        {"file that may not be opened",
         dir.File("capture.txt"),
         EACCES,
         OpenFailed,
         {SystemText(EACCES), "не последовательный порт: это обычный файл"},
         PortAbsence::None},
        {"device that is no terminal",
         "/dev/null",
         ENOTTY,
         NotACommHandle,
         {"это устройство, но не терминал"},
         PortAbsence::None},
        // A terminal that refuses a setting is still a serial port.
        {"terminal refusing a setting",
         terminal.SlavePath(),
         EINVAL,
         OpenFailed,
         {terminal.SlavePath(), SystemText(EINVAL)},
         PortAbsence::None},
        {"any other failure",
         terminal.SlavePath(),
         EIO,
         OpenFailed,
         {SystemText(EIO)},
         PortAbsence::None},
        {"link to a terminal",
         toTerminal,
         EBUSY,
         OpenFailed,
         {toTerminal + " (ссылка на " + terminal.SlavePath() + ")"},
         PortAbsence::Busy},
        {"device the user may not open",
         terminal.SlavePath(),
         EACCES,
         OpenFailed,
         {"Нет доступа к устройству", SystemText(EACCES)},
         PortAbsence::None},
        {"no device named", QString(), ENOENT, OpenFailed, {"[Devices]"}, PortAbsence::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const PortOpenFailure failure = DescribePortOpenFailure(c.Device, c.Error);
        const QString& text = failure.Text;
        // The call that returns just the text must agree with the one that also gives the verdict.
        EXPECT_EQ(text, PortOpenFailureText(c.Device, c.Error));
        EXPECT_EQ(failure.Absence, c.Absence);
        EXPECT_EQ(FirstLine(text), c.First) << text.toStdString();
        for (const QString& part : c.Says)
            EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
    }
}

// The error our own open meets while `terminal` is taken, as the program sees it.
int LockError(const PseudoTerminal& terminal) {
    // O_NONBLOCK keeps the open from waiting for a carrier, O_NOCTTY keeps the terminal from
    // becoming the test's controlling one, and O_CLOEXEC keeps the descriptor out of child
    // processes.
    const int descriptor = ::open(QFile::encodeName(terminal.SlavePath()).constData(),
                                  O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor == -1)
        return errno;
    // errno is saved before close() can change it. A lock won here is given up by that close, so
    // the terminal is left as it was.
    const int error = ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
    ::close(descriptor);
    return error;
}

TEST(PortOpenFailureTest, BusyDeviceNamesTheProgramThatHoldsIt) {
    PseudoTerminal terminal;
    ASSERT_TRUE(terminal.IsOpen());
    Probe holder({QStringLiteral("hold"), terminal.SlavePath()});
    // Before this word the probe may not have its lock yet, and LockError() could return 0.
    ASSERT_TRUE(holder.Said("ready")) << holder.Output().toStdString();

    const int error = LockError(terminal);
    // flock() with LOCK_NB reports a lock held elsewhere as EWOULDBLOCK, not EBUSY. The text must
    // treat it as busy all the same and use the system's words for EBUSY.
    ASSERT_EQ(error, EWOULDBLOCK);
    const QString text = PortOpenFailureText(terminal.SlavePath(), error);
    EXPECT_EQ(FirstLine(text), OpenFailed);
    EXPECT_TRUE(
        text.contains(QStringLiteral("занято другой программой (%1)").arg(SystemText(EBUSY))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(ProgramAndPid(holder.Pid()) + ": она держит блокировку"))
        << text.toStdString();
}

TEST(PortOpenFailureTest, BusyDeviceNamesAProgramThatHasItOpen) {
    // Held by TIOCEXCL, which leaves no trace but the open descriptor.
    PseudoTerminal terminal;
    ASSERT_TRUE(terminal.IsOpen());
    Probe holder({QStringLiteral("keep"), terminal.SlavePath()});
    ASSERT_TRUE(holder.Said("ready")) << holder.Output().toStdString();

    // EBUSY is passed in without an open of our own: root is let through in spite of TIOCEXCL and
    // would meet no error.
    const QString text = PortOpenFailureText(terminal.SlavePath(), EBUSY);
    EXPECT_TRUE(text.contains("держит открытым программа " + ProgramAndPid(holder.Pid())))
        << text.toStdString();
}

TEST(PortOpenFailureTest, BusyDeviceNamesTheProcessOfItsLockFile) {
    PseudoTerminal terminal;
    ASSERT_TRUE(terminal.IsOpen());
    // This probe is not given the terminal, so nothing but the lock file leads to it.
    Probe owner({QStringLiteral("wait")});
    ASSERT_TRUE(owner.Said("waiting"));
    // A fixed width, because the binary case writes these very bytes.
    const std::int32_t pid = std::int32_t(owner.Pid());
    const QString number = QFileInfo(terminal.SlavePath()).fileName(); // /dev/pts/<number>

    struct Case {
        const char* Name;
        QString LockName;
        QByteArray Content;
    };
    // For /dev/pts/5 the names are LCK..5 and LCK..pts_5. The pid is text padded with blanks to
    // ten characters, unpadded text with more lines after it, or four raw bytes. The first and
    // last share a file name, so the content has to tell them apart.
    const std::vector<Case> cases = {
        {"ten digits", "LCK.." + number, QByteArray::number(pid).rightJustified(10, ' ') + '\n'},
        {"Qt's lock file", "LCK..pts_" + number,
         QByteArray::number(pid) + "\nport_open_probe\nhost\n"},
        {"binary pid", "LCK.." + number,
         QByteArray(reinterpret_cast<const char*>(&pid), sizeof pid)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new folder for each case, so that a file left by the one before cannot give the
        // answer.
        TempDir lockFolder;
        test::WriteFile(lockFolder.File(c.LockName), c.Content);
        const QString text =
            PortOpenFailureText(terminal.SlavePath(), EBUSY,
                                ProbePort(terminal.SlavePath(), EBUSY, {lockFolder.Path()}));
        EXPECT_TRUE(
            text.contains(ProgramAndPid(pid) + ": файл блокировки " + lockFolder.File(c.LockName)))
            << text.toStdString();
    }
}

TEST(PortOpenFailureTest, LockFileOfAnEndedProcessNamesNoOne) {
    PseudoTerminal terminal;
    ASSERT_TRUE(terminal.IsOpen());
    qint64 pid = 0;
    {
        Probe ended({QStringLiteral("wait")});
        ASSERT_TRUE(ended.Said("waiting"));
        // Read while the process runs, as QProcess gives 0 once it has ended.
        pid = ended.Pid();
        // The process must be gone before its lock file is judged, or naming it would be right.
        ASSERT_TRUE(ended.Finish());
    }
    TempDir lockFolder;
    test::WriteFile(lockFolder.File("LCK.." + QFileInfo(terminal.SlavePath()).fileName()),
                    QByteArray::number(pid) + '\n');
    const QString text = PortOpenFailureText(
        terminal.SlavePath(), EBUSY, ProbePort(terminal.SlavePath(), EBUSY, {lockFolder.Path()}));
    EXPECT_FALSE(text.contains(QString::number(pid))) << text.toStdString();
    // With no one to name, the text offers a command that looks for the holder.
    EXPECT_TRUE(text.contains("fuser -v " + terminal.SlavePath())) << text.toStdString();
}

// Root passes every permission check: the open runs in the probe as nobody.
TEST(PortOpenFailureTest, DeniedDeviceSaysWhichGroupGivesAccess) {
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (::geteuid() != 0 || setpriv.isEmpty())
        GTEST_SKIP() << "needs root and setpriv (util-linux) to open a device as nobody";
    const group* dialout = ::getgrnam("dialout");
    if (!dialout)
        GTEST_SKIP() << "no group dialout on this machine";
    // Copied at once, as getgrnam() returns storage that a later call may overwrite.
    const gid_t dialoutGroup = dialout->gr_gid;

    struct Case {
        const char* Name;
        gid_t Group;
        mode_t Mode;
        QStringList Says;
        QString NotSays;
    };
    // With 0660 the group may read and write, so joining it helps and the command for that is
    // given. With 0600 the group has no rights, joining would change nothing, and the command must
    // not appear.
    const std::vector<Case> cases = {
        {"the group may use it",
         dialoutGroup,
         0660,
         {"группа — «dialout», права crw-rw----", "пользователь «nobody» в ней не состоит",
          "    sudo usermod -aG dialout nobody", "выйдите из системы и войдите снова"},
         {}},
        {"only its owner may use it",
         0,
         0600,
         {"группа — «root», права crw-------", "доступ к нему может дать только администратор"},
         "usermod"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        PseudoTerminal terminal;
        ASSERT_TRUE(terminal.IsOpen());
        const QByteArray slave = QFile::encodeName(terminal.SlavePath());
        // Root owns the device in both cases, so nobody, outside the group as well, is left with
        // the rights of others, which are none.
        ASSERT_EQ(::chown(slave.constData(), 0, c.Group), 0) << std::strerror(errno);
        ASSERT_EQ(::chmod(slave.constData(), c.Mode), 0) << std::strerror(errno);

        QProcess probe;
        // Without --clear-groups the probe would keep root's supplementary groups, and one of them
        // might open the device.
        probe.start(setpriv,
                    {"--reuid=nobody", "--regid=nogroup", "--clear-groups",
                     QStringLiteral(OSTREL_PORT_OPEN_PROBE), "open", terminal.SlavePath()});
        ASSERT_TRUE(probe.waitForFinished(test::Patience()));
        const QString text = QString::fromUtf8(probe.readAllStandardOutput());
        // The probe prints the text itself, so the description too is made as nobody. Its exit
        // code is checked before the text is.
        ASSERT_EQ(probe.exitCode(), 1) << text.toStdString() << probe.readAllStandardError().data();
        EXPECT_EQ(FirstLine(text), OpenFailed);
        EXPECT_TRUE(text.contains(SystemText(EACCES))) << text.toStdString();
        for (const QString& part : c.Says)
            EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
        // contains() is true for an empty string, so an empty NotSays has to be passed over.
        if (!c.NotSays.isEmpty()) {
            EXPECT_FALSE(text.contains(c.NotSays)) << text.toStdString();
        }
    }
}

// The group database cannot be changed by a test: these turns of membership come as facts.
TEST(PortOpenFailureTest, UserWhoCannotGainByJoiningIsNotToldToJoin) {
    // MemberListed is what the group database says, MemberNow what the running session has. They
    // differ for a user added after logging in.
    struct Case {
        const char* Name;
        bool MemberNow;
        bool MemberListed;
        bool ModeAllows;
        QString Says;
    };
    const std::vector<Case> cases = {
        {"added after this login", false, true, false,
         "уже добавлен в группу «dialout», но этот сеанс начат раньше: выйдите из системы и "
         "войдите снова"},
        {"in the group and still refused", true, true, true, "обратитесь к администратору"},
        {"refused although the mode allows it", false, false, true,
         "уже разрешают пользователю «operator» чтение и запись"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        PortFacts facts;
        facts.Kind = DeviceKind::Terminal;
        facts.Owner = "root";
        facts.Mode = "crw-rw----";
        facts.UserName = "operator";
        facts.ModeAllowsUser = c.ModeAllows;
        facts.Group = DeviceGroup{"dialout", false, true, c.MemberNow, c.MemberListed};
        const QString text = PortOpenFailureText("/dev/ttyUSB0", EACCES, facts);
        EXPECT_TRUE(text.contains(c.Says)) << text.toStdString();
        // Joining is no remedy here: the user is already listed in the group, or the mode already
        // allows access.
        EXPECT_FALSE(text.contains("usermod")) << text.toStdString();
    }
}

} // namespace
} // namespace ostrel
