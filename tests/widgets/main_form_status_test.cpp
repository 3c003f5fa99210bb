/*
 * Checks the main window's status bar: the clock and date, the hint for the place under the
 * pointer, clicks on the link panels and the pictures drawn in them. Pointer moves are sent
 * straight to the bar and the result read from its tool tip; clicks end in the recording shell or
 * the scripted dialogs. Panel widths change when links are set, so SetLinks() comes before a place
 * is worked out from a panel's edge. Some tests open the window again on the same engine to see
 * what a new device or settings file does to the hint.
 */
#include "about/app_info.h"
#include "controls/image_list.h"
#include "forms/main_tool_bar.h"
#include "ini/ini_file.h"
#include "ports/serial_device.h"
#include "support/qt_test_wait.h"
#include "support/widget_test_main.h"
#include "widgets/main_form_fixture.h"

#include <QPainter>
#include <QToolTip>
#include <QUrlQuery>

using namespace ostrel;
using namespace ostrel::test;

namespace {

// The home page's address is in two parts, site and path: a click opens them joined, while the
// hint shows the site alone.
TAppLinks SomeLinks() {
    return {QStringLiteral("http://example.org"), QStringLiteral("/Programs/programs.html"),
            QStringLiteral("author@example.org"), QStringLiteral("Credit line")};
}

} // namespace

// A slot whose name ends in _data fills the table for the test of the same name, which then runs
// once for each row.
class MainFormStatusTest : public QObject {
    Q_OBJECT

private slots:
    void clockFollowsTime();
    void statusHints_data();
    void statusHints();
    void stateHintNamesTheDeviceInUse();
    void stateHintKeepsTheRecordedPortAfterAHandEdit_data();
    void stateHintKeepsTheRecordedPortAfterAHandEdit();
    void hintShowsAfterPause();
    void linkPanels_data();
    void linkPanels();
    void mailLinkCarriesSubject();
    void linkPicturesDrawn();
};

void MainFormStatusTest::clockFollowsTime() {
    Fixture f;
    OSTREL_TRY_COMPARE(f.Panel(1), QStringLiteral("14:05:09"));
    // Only the time is waited for. The date is compared straight after it, so both have to change
    // in the same update.
    QCOMPARE(f.Panel(2), QStringLiteral("05.03.2004"));
    f.clock.Set(QDateTime(QDate(2004, 3, 6), QTime(0, 0, 1)));
    OSTREL_TRY_COMPARE(f.Panel(1), QStringLiteral("00:00:01"));
    QCOMPARE(f.Panel(2), QStringLiteral("06.03.2004"));
}

// Places are given from a panel's left edge, since the panels are as wide as the font needs.
void MainFormStatusTest::statusHints_data() {
    QTest::addColumn<int>("panel");
    // Pixels from the panel's left edge. It may be negative: panel 2 with -1 is the last pixel of
    // the time's zone.
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("links");
    QTest::addColumn<QString>("hint"); // "LOG": the log file's full path

    const QString time = QStringLiteral("14 часов 05 минут");
    const QString date = QStringLiteral("5 марта 2004 года, пятница");
    const QString home = QStringLiteral("Домашняя страница");
    const QString mail = QStringLiteral("Письмо автору");
    // Text expected here is only the first line of the state's hint; statusHints() adds the day's
    // figures to it for panel 0.
    QTest::newRow("state panel from") << 0 << 0 << true << false << "Порт COM1: /dev/ttyS0";
    QTest::newRow("state panel") << 0 << 10 << true << false << "Порт COM1: /dev/ttyS0";
    // One pixel between two zones belongs to neither, and its hint is empty.
    QTest::newRow("state panel's border") << 1 << 0 << true << false << "";
    QTest::newRow("time from") << 1 << 1 << true << false << time;
    QTest::newRow("time to") << 2 << -1 << true << false << time;
    QTest::newRow("time's border") << 2 << 0 << true << false << "";
    QTest::newRow("date from") << 2 << 1 << true << false << date;
    // From here on the zones lie one pixel further right: the date still holds the left edge of
    // panel 3, its border is at 1 and the log begins at 2. The time's border, by contrast, is
    // right on the edge of panel 2.
    QTest::newRow("date to") << 3 << 0 << true << false << date;
    QTest::newRow("date's border") << 3 << 1 << true << false << "";
    QTest::newRow("log from") << 3 << 2 << true << false << "LOG";
    QTest::newRow("log to") << 4 << 0 << true << false << "LOG";
    // Before the first start there is no log file to name, so the hint is empty.
    QTest::newRow("log before start") << 3 << 40 << false << false << "";
    QTest::newRow("log's border") << 4 << 1 << true << false << "";
    // Without a site or an address their panels take no room (see linkPanelsWithoutTarget).
    QTest::newRow("home page") << 4 << 2 << true << true << home + "\nhttp://example.org";
    QTest::newRow("home page with site") << 5 << 0 << true << true << home + "\nhttp://example.org";
    QTest::newRow("home's border") << 5 << 1 << true << true << "";
    QTest::newRow("mail") << 5 << 2 << true << true << mail + "\nauthor@example.org";
    QTest::newRow("mail with address") << 6 << 0 << true << true << mail + "\nauthor@example.org";
    QTest::newRow("mail's border") << 6 << 1 << true << true << "";
    QTest::newRow("about") << 6 << 2 << true << false << "О программе";
    // The panel is 20 pixels wide, so 19 is its last one.
    QTest::newRow("about to") << 6 << 19 << true << false << "О программе";
}

void MainFormStatusTest::statusHints() {
    QFETCH(int, panel);
    QFETCH(int, offset);
    QFETCH(bool, started);
    QFETCH(bool, links);
    QFETCH(QString, hint);

    Fixture f;
    f.Show();
    if (links)
        f.main->SetLinks(SomeLinks());
    if (started)
        Activate(*f.main, "btnStart");
    // The log lies in a temporary folder whose path is known only now, so the row can hold no more
    // than a mark for it.
    if (hint == QLatin1String("LOG"))
        hint = f.LogBase("20040305") + QStringLiteral(".log");
    // The state's hint goes on with the figures of what has arrived.
    if (panel == 0)
        hint += u'\n' + DayFiguresText(f.engine->DayFigures());
    TMainStatusBar& bar = *f.main->StatusBar;
    // Read after SetLinks(), which gives panels 4 and 5 their width and so moves the edges.
    const int x = bar.PanelLeft(panel) + offset;
    // From another zone, so that each row sets the hint anew.
    MoveOver(bar, panel == 1 ? bar.PanelLeft(2) + 10 : bar.PanelLeft(1) + 10);
    MoveOver(bar, x);
    QCOMPARE(bar.toolTip(), hint);
}

void MainFormStatusTest::stateHintNamesTheDeviceInUse() {
    Fixture f;
    // The index counts from zero, so 1 selects COM2. Both entries must be in the file before
    // LoadSettings() reads it below.
    TIniFile(f.SettingsFile())
        .WriteString(QStringLiteral("Port"), QStringLiteral("cmbPortNumber_ItemIndex"),
                     QStringLiteral("1"));
    TIniFile(f.SettingsFile())
        .WriteString(QStringLiteral("Devices"), QStringLiteral("COM2"),
                     QStringLiteral("/dev/serial/by-id/usb-FTDI_A5-if00-port0"));
    // As at the program's start: the file's devices, and the dialog hands its port to the
    // engine.
    const LinuxSerialDevices devices(LoadSettings(f.SettingsFile(), {}).Devices);
    f.portDevice = [&devices](const QString& portName) { return devices.DevicePath(portName); };
    f.Open(Fixture::Setup::Dialog);
    f.Show();
    // Place 460 is in the "about" panel. Going there first makes the move to 60 enter the state
    // panel anew, which sets its hint again.
    MoveOver(*f.main->StatusBar, 460);
    MoveOver(*f.main->StatusBar, 60);
    // Only the first line names the port; the day's figures follow it.
    QCOMPARE(f.main->StatusBar->toolTip().section(u'\n', 0, 0),
             QStringLiteral("Порт COM2: /dev/serial/by-id/usb-FTDI_A5-if00-port0"));

    // A device given for this run only (the demo) is the one named.
    f.portDevice = [](const QString& portName) { return QStringLiteral("/dev/pts/9 ") + portName; };
    // No dialog this time, yet the port is still COM2: the engine outlives the window and keeps
    // the settings handed to it before. The function's result ends with the name it was given, so
    // the hint also shows which port was asked for.
    f.Open();
    f.Show();
    MoveOver(*f.main->StatusBar, 460);
    MoveOver(*f.main->StatusBar, 60);
    QCOMPARE(f.main->StatusBar->toolTip().section(u'\n', 0, 0),
             QStringLiteral("Порт COM2: /dev/pts/9 COM2"));
}

// With devices handed in, the hint can ask portDevice for the path. Without them that function is
// empty, and the hint must still keep to the device being recorded.
void MainFormStatusTest::stateHintKeepsTheRecordedPortAfterAHandEdit_data() {
    QTest::addColumn<bool>("devicesHandedIn");
    QTest::newRow("the run's devices") << true;
    QTest::newRow("none handed in") << false;
}

// The file changed by hand while recording: the hint goes on naming the port and device that
// record, as the settings do until the next run.
void MainFormStatusTest::stateHintKeepsTheRecordedPortAfterAHandEdit() {
    QFETCH(bool, devicesHandedIn);
    // Read before the edits below, so that these devices stay those of the start of the run.
    Fixture f;
    // As the program takes them from the file at its start.
    const LinuxSerialDevices devices(LoadSettings(f.SettingsFile(), {}).Devices);
    if (devicesHandedIn)
        f.portDevice = [&devices](const QString& portName) { return devices.DevicePath(portName); };
    f.Open(Fixture::Setup::Dialog);
    f.Show();
    Activate(*f.main, "btnStart");
    QCOMPARE(f.engine->State(), TRecordState::rsStarted);

    // The edits would show in different ways: a hint that took the port from the file again would
    // name COM3, one that took only the device would name /dev/ttyUSB5 for COM1.
    TIniFile file(f.SettingsFile());
    file.WriteString(QStringLiteral("Port"), QStringLiteral("cmbPortNumber_ItemIndex"),
                     QStringLiteral("2"));
    file.WriteString(QStringLiteral("Devices"), QStringLiteral("COM1"),
                     QStringLiteral("/dev/ttyUSB5"));
    file.WriteString(QStringLiteral("Devices"), QStringLiteral("COM3"),
                     QStringLiteral("/dev/ttyUSB9"));
    MoveOver(*f.main->StatusBar, 460);
    MoveOver(*f.main->StatusBar, 60);
    QCOMPARE(f.main->StatusBar->toolTip().section(u'\n', 0, 0),
             QStringLiteral("Порт COM1: /dev/ttyS0"));

    // Applied while recording, as the dialog's OK does: they wait for the next open.
    f.engine->SetPortSettings(LoadSettings(f.SettingsFile(), {}).Port);
    MoveOver(*f.main->StatusBar, 460);
    MoveOver(*f.main->StatusBar, 60);
    QCOMPARE(f.main->StatusBar->toolTip().section(u'\n', 0, 0),
             QStringLiteral("Порт COM1: /dev/ttyS0"));
}

void MainFormStatusTest::hintShowsAfterPause() {
    Fixture f;
    f.Show();
    TMainStatusBar& bar = *f.main->StatusBar;
    MoveOver(bar, bar.PanelLeft(1) + 10);
    // The tip must not appear together with the move, only after a pause.
    QVERIFY(!QToolTip::isVisible());
    OSTREL_TRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("14 часов 05 минут"));

    // With a tip already showing, moving to another zone has to replace its text.
    MoveOver(bar, 460);
    OSTREL_TRY_COMPARE(QToolTip::text(), QStringLiteral("О программе"));
    // Pixel 453 is the border just before the "about" zone. It has no hint, so the tip goes away.
    MoveOver(bar, 453);
    OSTREL_TRY_VERIFY(!QToolTip::isVisible());
}

// The places are pixels of a bar 472 wide. With links set, the last three panels take 20 each and
// start at 412, 432 and 452. "opened" is what reaches the shell, "messages" what the dialogs show.
void MainFormStatusTest::linkPanels_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("links");
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<QStringList>("messages");

    const QStringList none;
    // The scripted dialogs record a message as its title and text with a bar between them.
    const QStringList about = {QStringLiteral("О программе|Ostrel\r\nВерсия 1.1\r\n\r\n") +
                               QString::fromUtf8(AboutCredit)};
    // Without a site the home page's panel has no width, so 420 falls on the log file's panel and
    // a click there does nothing.
    QTest::newRow("home page without site") << 420 << Qt::LeftButton << false << none << none;
    // The first pixel of the zone: 412 and 2.
    QTest::newRow("home page") << 414 << Qt::LeftButton << true
                               << QStringList{"http://example.org/Programs/programs.html"} << none;
    QTest::newRow("mail without address") << 440 << Qt::LeftButton << false << none << none;
    QTest::newRow("about") << 454 << Qt::LeftButton << false << none << about;
    // The last pixel of the bar; the right button opens the same box as the left one.
    QTest::newRow("about by right button") << 471 << Qt::RightButton << false << none << about;
    // The border between home page and mail, 432 and 1: with both links set a click here still
    // opens nothing.
    QTest::newRow("border") << 433 << Qt::LeftButton << true << none << none;
    QTest::newRow("log panel") << 330 << Qt::LeftButton << true << none << none;
}

void MainFormStatusTest::linkPanels() {
    QFETCH(int, x);
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, links);
    QFETCH(QStringList, opened);
    QFETCH(QStringList, messages);

    Fixture f;
    f.Show();
    if (links)
        f.main->SetLinks(SomeLinks());
    QTest::mouseClick(f.main->StatusBar, button, {}, QPoint(x, 10));
    QCOMPARE(f.shell.Opened, opened);
    QCOMPARE(f.dialogs.Messages, messages);
}

void MainFormStatusTest::mailLinkCarriesSubject() {
    Fixture f;
    f.Show();
    f.main->SetLinks(SomeLinks());
    QTest::mouseClick(f.main->StatusBar, Qt::LeftButton, {}, QPoint(443, 10));
    QCOMPARE(f.shell.Opened.size(), 1);
    // The subject is encoded inside the address, so it is taken apart and decoded before
    // comparing, which keeps the expected text readable.
    const QUrl url(f.shell.Opened.first());
    QCOMPARE(url.scheme(), QStringLiteral("mailto"));
    QCOMPARE(url.path(), QStringLiteral("author@example.org"));
    QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
             QStringLiteral("Рецензия на разработку \"Ostrel\" (Версия 1.1)"));
}

// Each link picture sits at its panel's top left, the mail picture one pixel lower.
void MainFormStatusTest::linkPicturesDrawn() {
    Fixture f;
    f.Show();
    f.main->SetLinks(SomeLinks());
    TMainStatusBar& bar = *f.main->StatusBar;
    const QImage drawn = bar.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // The handler is kept aside and removed, so the second grab shows the bar without its
    // pictures. It is put back before anything is compared.
    const TMainStatusBar::TDrawPanelEvent draw = bar.OnDrawPanel();
    bar.SetOnDrawPanel({});
    QImage expected = bar.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    bar.SetOnDrawPanel(draw);
    // Makes sure that the handler draws something at all, before the pictures are compared.
    QVERIFY(expected != drawn);
    {
        // Draws the pictures by hand on the bare bar. The inner block ends the painter before the
        // image is compared.
        QPainter canvas(&expected);
        for (int panel = 4; panel <= 6; ++panel) {
            const QPoint at = bar.PanelRect(panel).topLeft() + QPoint(0, panel == 5 ? 1 : 0);
            // Panels 4, 5 and 6 use pictures 7, 8 and 9 of the list.
            canvas.drawPixmap(at, f.main->imgBarMenu->Pixmap(panel + 3));
        }
    }
    QCOMPARE(drawn, expected);
    // The rectangle starts one pixel right of the panel's edge at 412. The comparison above takes
    // its places from the bar itself, so this fixes where they really are.
    QCOMPARE(bar.PanelRect(4).left(), 413);
}

OSTREL_WIDGET_TEST_MAIN(MainFormStatusTest)
#include "main_form_status_test.moc"
