/*
 * Checks how a port name becomes a device path, how a probe explains why a path does not open as a
 * terminal, and how grown line error counts become CE_ flags. Paths travel from an ini file
 * through LoadSettings into LinuxSerialDevices, and the test calls SetDevices after each change to
 * hand over the newly loaded list. The probe works on files in a temporary folder, on /dev/null
 * and on a pseudo terminal, so no serial hardware is needed.
 */
#include "ports/serial_device.h"

#include "ini/ini_file.h"
#include "settings/settings.h"
#include "support/pseudo_terminal.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace ostrel {
namespace {

using test::PseudoTerminal;
using test::TempDir;

TEST(SerialDevicePath, PortNamesResolveThroughTheDevicesOfTheSettings) {
    TempDir dir;
    // Nothing has been written under this name yet, so the first load yields the default devices.
    const QString settings = dir.File(QStringLiteral("ostrel.ini"));
    // As the settings dialog hands them on.
    const auto stored = [&settings] { return LoadSettings(settings, {}).Devices; };
    LinuxSerialDevices devices(stored());
    struct Case {
        const char* Name;
        const char* Path;
    };
    // Letter case is ignored, but the rest must match COM1 to COM4 exactly: a trailing space, a
    // leading letter or a further digit gives an empty path.
    const Case defaults[] = {
        {"COM1", "/dev/ttyS0"},
        {"com2", "/dev/ttyS1"},
        {"COM3", "/dev/ttyS2"},
        {"Com4", "/dev/ttyS3"},
        {"COM5", ""},
        {"", ""},
        {"COM", ""},
        {"COM0", ""},
        {"COM10", ""},
        {"COM1 ", ""},
        {"xCOM1", ""},
        {"ttyS0", ""},
    };
    for (const Case& entry : defaults)
        EXPECT_EQ(devices.DevicePath(QString::fromLatin1(entry.Name)),
                  QString::fromLatin1(entry.Path))
            << entry.Name;

    TIniFile ini(settings);
    ini.WriteString(QStringLiteral("Devices"), QStringLiteral("COM2"),
                    QStringLiteral("/dev/ttyUSB0"));
    // A key for a fifth port is ignored: COM5 still resolves to an empty path below.
    ini.WriteString(QStringLiteral("Devices"), QStringLiteral("COM5"),
                    QStringLiteral("/dev/ttyS9"));
    devices.SetDevices(stored());
    EXPECT_EQ(devices.DevicePath(QStringLiteral("COM2")), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(devices.DevicePath(QStringLiteral("COM1")), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(devices.DevicePath(QStringLiteral("COM5")), QString());

    ini.WriteString(QStringLiteral("Devices"), QStringLiteral("COM2"),
                    QStringLiteral("/dev/ttyACM1"));
    devices.SetDevices(stored());
    EXPECT_EQ(devices.DevicePath(QStringLiteral("COM2")), QStringLiteral("/dev/ttyACM1"));
}

TEST(SerialDeviceProbe, SaysWhyAPathDoesNotOpenAsAPort) {
    TempDir dir;
    const QString file = dir.File(QStringLiteral("plain.txt"));
    test::WriteFile(file, "not a terminal");
    const QString folder = dir.File(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkdir(folder));
    PseudoTerminal terminal;
    struct Case {
        const char* What;
        QString Path;
        int Error;
        bool NotATerminal;
    };
    // The error and the flag are separate results. A regular file opens, so its error is 0 and
    // only the flag rejects it, while a folder gives both EISDIR and the flag.
    const Case cases[] = {
        {"missing device", dir.File(QStringLiteral("ttyNone")), ENOENT, false},
        {"regular file", file, 0, true},
        {"folder", folder, EISDIR, true},
        {"device that is no terminal", QStringLiteral("/dev/null"), 0, true},
        {"free terminal", terminal.SlavePath(), 0, false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of what is expected, so a probe that leaves the flag untouched
        // fails the case.
        bool notATerminal = !c.NotATerminal;
        EXPECT_EQ(ProbeOpenError(c.Path, &notATerminal), c.Error) << c.What;
        EXPECT_EQ(notATerminal, c.NotATerminal) << c.What;
    }
    // Probing must neither truncate the file nor write to it.
    EXPECT_EQ(test::ReadFile(file), "not a terminal");

    // Held by another open, also when that open is root's own.
    const int holder =
        ::open(QFile::encodeName(terminal.SlavePath()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_NE(holder, -1);
    ASSERT_EQ(LockExclusively(holder), 0);
    bool notATerminal = true;
    EXPECT_EQ(ProbeOpenError(terminal.SlavePath(), &notATerminal), EWOULDBLOCK);
    EXPECT_FALSE(notATerminal);
    ::close(holder);
    EXPECT_EQ(ProbeOpenError(terminal.SlavePath(), &notATerminal), 0);
}

TEST(SerialDeviceCounters, EachGrownCountGivesItsFlag) {
    struct Case {
        std::uint32_t LineErrorCounts::*Kind;
        std::uint32_t Flag;
    };
    const Case cases[] = {
        {&LineErrorCounts::Frame, CE_FRAME},     {&LineErrorCounts::Overrun, CE_OVERRUN},
        {&LineErrorCounts::Parity, CE_RXPARITY}, {&LineErrorCounts::BufferOverrun, CE_RXOVER},
        {&LineErrorCounts::Break, CE_BREAK},
    };
    for (const Case& c : cases) {
        LineErrorCounts before;
        before.*c.Kind = 0xFFFFFFFF; // a count that wraps around has still counted
        LineErrorCounts now = before;
        ++(now.*c.Kind);
        // The count went from 0xFFFFFFFF to 0, so "now" is the smaller number; a greater-than
        // comparison would miss it.
        EXPECT_EQ(GrownErrors(before, now), c.Flag);
        EXPECT_EQ(GrownErrors(now, now), 0u);
    }
}

} // namespace
} // namespace ostrel
