#include "ports/serial_port_catalog.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using test::TempDir;

TEST(SerialPortCatalogTest, CaptionSaysWhatIsKnownOfTheDevice) {
    struct Case {
        SerialPortEntry Entry;
        const char* Caption;
    };
    const Case cases[] = {
        {{"/dev/serial/by-id/x", "ttyUSB0", "FT232R USB UART", "FTDI"},
         "ttyUSB0 — FT232R USB UART (FTDI)"},
        {{"/dev/ttyACM0", "ttyACM0", "", "Arduino (www.arduino.cc)"},
         "ttyACM0 — Arduino (www.arduino.cc)"},
        {{"/dev/ttyUSB1", "ttyUSB1", "CP2102 USB to UART", ""}, "ttyUSB1 — CP2102 USB to UART"},
        // The maker already named in the description is not said twice.
        {{"/dev/ttyUSB2", "ttyUSB2", "Prolific USB-Serial", "Prolific"},
         "ttyUSB2 — Prolific USB-Serial"},
        {{"/dev/ttyS0", "ttyS0", "", ""}, "ttyS0"},
        {{"/dev/pts/3", "", "", ""}, "/dev/pts/3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PortCaption(c.Entry), QString::fromUtf8(c.Caption)) << c.Caption;
}

// A folder laid out as /dev/serial/by-id is: links to the devices, relative or absolute.
TEST(SerialPortCatalogTest, StablePathIsTheByIdLinkOfTheDevice) {
    TempDir dir;
    const QString usb0 = dir.File("ttyUSB0");
    const QString usb1 = dir.File("ttyUSB1");
    test::WriteFile(usb0, {});
    test::WriteFile(usb1, {});
    ASSERT_TRUE(QDir().mkpath(dir.File("by-id")));
    const QString adapter = dir.File("by-id/usb-FTDI_FT232R_USB_UART_A5-if00-port0");
    ASSERT_TRUE(QFile::link("../ttyUSB1", adapter));
    ASSERT_TRUE(QFile::link(dir.File("gone"), dir.File("by-id/usb-dangling")));

    EXPECT_EQ(StableDevicePath(usb1, dir.File("by-id")), adapter);
    // No link: the device as found. No folder at all (no USB adapter plugged): the same.
    EXPECT_EQ(StableDevicePath(usb0, dir.File("by-id")), usb0);
    EXPECT_EQ(StableDevicePath(usb1, dir.File("none")), usb1);
    EXPECT_EQ(StableDevicePath(dir.File("gone"), dir.File("by-id")), dir.File("gone"));
}

} // namespace
} // namespace ostrel
