// The dialog's controls: places, sizes, captions, items and tab order.
#include "setup_form.h"

#include "controls/check_group_box.h"
#include "controls/radio_group.h"
#include "forms/setup_speed.h"
#include "resources/pictures.h"
#include "settings/setting_keys.h"
#include "text/code_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

namespace ostrel {

namespace {

// The port page holds two rows more than the original form and a notice below them; the
// dialog is taller by that much.
constexpr int ExtraHeight = 72;
// The page control spans 4 to 349 and the last button ends at 349 as well, so three pixels remain
// at the right edge.
constexpr int ClientWidth = 352;
// Comes to 215 + 72 = 287. The page control's height and the buttons' top add the same
// ExtraHeight, so a change of that constant moves them together and the buttons still end at 285,
// two pixels above the bottom.
constexpr int ClientHeight = 215 + ExtraHeight;

// Where a check box's text begins, so a second line of its caption can stand under it.
int CheckBoxTextLeft(const QCheckBox* box) {
    // The answer comes from the style, since the indicator's size and the gap after it differ
    // between styles. It is relative to the box, so a caller placing a sibling has to add the
    // box's own x.
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    return box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box).left();
}

// Places are those of the original form; a caption wider in this font widens its control
// rather than being clipped.
QCheckBox* NewCheckBox(const QString& caption, QWidget* parent, QRect place) {
    // The parent is given at construction because the box takes its font from it, and the width
    // below is measured in that font.
    auto* box = new QCheckBox(caption, parent);
    // The text and the focus frame around it.
    const int needed = CheckBoxTextLeft(box) + box->fontMetrics().horizontalAdvance(caption) + 2;
    // The design width is a minimum. With a text that starts at 20 and runs 150 pixels, 20 + 150 +
    // 2 = 172 replaces a design width of 153; a shorter caption leaves 153 as it is.
    place.setWidth(std::max(place.width(), needed));
    box->setGeometry(place);
    return box;
}

TRadioGroup* NewRadioGroup(const QString& caption, const QStringList& items, QWidget* parent,
                           QRect place) {
    auto* group = new TRadioGroup(parent);
    group->setTitle(caption);
    group->setGeometry(place);
    group->SetItems(items);
    return group;
}

// The items carry text and no data, so a choice in such a list is known by its position. That is
// why the sorted speed list is not filled here but by FillSpeedList, which attaches the index to
// each item.
QComboBox* NewList(const QStringList& items, QWidget* parent, QRect place) {
    auto* list = new QComboBox(parent);
    list->addItems(items);
    list->setGeometry(place);
    return list;
}

// A right-aligned label grows to its left, keeping its right edge beside its control.
QLabel* NewLabel(const QString& caption, QWidget* parent, QRect place, Qt::Alignment alignment) {
    auto* label = new QLabel(caption, parent);
    // QRect::right() is left + width - 1, hence the + 1 below. A place from 40, 66 wide, has
    // right() 105; a caption needing 90 moves the left edge to 105 + 1 - 90 = 16, and the label
    // still ends just before 106.
    const int needed = label->sizeHint().width();
    if (needed > place.width()) {
        if (alignment & Qt::AlignRight)
            place.setLeft(place.right() + 1 - needed);
        else
            place.setWidth(needed);
    }
    label->setGeometry(place);
    label->setAlignment(alignment);
    return label;
}

} // namespace

// Builds everything at fixed coordinates, without layouts. The order matters: the font comes
// before anything is measured, the pages are in the tab widget before their controls are made, and
// SetTabOrder runs last because it reads the control pointers set by the steps before it.
void TfrmSetup::CreateControls() {
    setWindowTitle(tr("Настройки"));
    // A fixed dialog border whose title bar carries only the close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // No layout would move the controls if the window were resized, so its size is fixed.
    setFixedSize(ClientWidth, ClientHeight);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    // Has to come before the pages are built: they size captions and labels by font metrics, some
    // through the dialog's own fontMetrics().
    setFont(font);

    PageControl = new QTabWidget(this);
    // Ends at 4 + 181 + 72 = 257, three pixels above the buttons, which start at 260.
    PageControl->setGeometry(4, 4, 345, 181 + ExtraHeight);
    const TImageList* images = SetupTabImages(this);
    PageControl->setIconSize(QSize(images->Width(), images->Height()));
    // The pages start without a parent; addTab gives them one, and the tab widget then owns them.
    auto* tbcCommon = new QWidget;
    auto* tbsPort = new QWidget;
    auto* tbsLog = new QWidget;
    auto* tbsSignals = new QWidget;
    PageControl->addTab(tbcCommon, images->Icon(0), tr("Общие"));
    PageControl->addTab(tbsPort, images->Icon(1), tr("Порт"));
    PageControl->addTab(tbsLog, images->Icon(2), tr("Лог"));
    PageControl->addTab(tbsSignals, tr("Сигналы"));
    // The pages are filled after addTab because only then do they inherit the dialog's font.
    // Filled earlier, NewCheckBox and NewLabel would measure the captions in the application's
    // default font.
    CreateCommonPage(tbcCommon);
    CreatePortPage(tbsPort);
    CreateLogPage(tbsLog);
    CreateSignalsPage(tbsSignals);
    PageControl->setCurrentIndex(0);

    btnOk = new QPushButton(tr("OK"), this);
    btnOk->setGeometry(4, 188 + ExtraHeight, 105, 25);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(tr("Отмена"), this);
    btnCancel->setGeometry(124, 188 + ExtraHeight, 105, 25);
    btnApply = new QPushButton(ApplyButtonImage(), tr("Применить"), this);
    btnApply->setGeometry(244, 188 + ExtraHeight, 105, 25);

    SetTabOrder();
}

void TfrmSetup::CreateCommonPage(QWidget* page) {
    cbxSysTray = NewCheckBox(tr("Сворачивать в трей"), page, {8, 4, 153, 17});
    // Stands 12 pixels further right than the tray box, which shows it as an option of that box.
    cbxAnimate = NewCheckBox(tr("Анимированные иконки"), page, {20, 24, 141, 17});

    // Separates the two columns: the left one ends at 161 by design, the right one starts at 172.
    auto* bevel = new QFrame(page);
    bevel->setFrameShape(QFrame::VLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setGeometry(166, 4, 5, 37);

    cbxStartLog = NewCheckBox(tr("Начинать запись log-файла"), page, {172, 4, 157, 17});
    // The box's caption continues in a separate label, because the label must line up with the
    // text and not with the indicator. If the text starts at 18, the label stands at 172 + 18 =
    // 190 and gets 329 - 190 = 139 pixels, ending where the box's design place ends.
    const int secondLine = cbxStartLog->x() + CheckBoxTextLeft(cbxStartLog);
    NewLabel(tr("при старте программы"), page, {secondLine, 24, 329 - secondLine, 17},
             Qt::AlignLeft | Qt::AlignVCenter);

    cgbAutoStart = new TCheckGroupBox(page);
    cgbAutoStart->setGeometry(4, 44, 329, 105);
    cgbAutoStart->SetBoxAlignment(TLeftRight::taRightJustify);
    cgbAutoStart->SetCaption(tr("Запускать при входе в систему"));
    // Both radio groups are children of the check group, so their places are relative to it and
    // disabling it can disable them too. They fill 8 to 153 and 160 to 321 of its 329 pixels.
    rgpSource = NewRadioGroup(tr(" Источник автозагрузки "),
                              {tr("Служба systemd"), tr("Папка автозапуска")}, cgbAutoStart,
                              {8, 24, 145, 73});
    rgpUser =
        NewRadioGroup(tr(" От имени "), {tr("Всех пользователей"), tr("Текущего пользователя")},
                      cgbAutoStart, {160, 24, 161, 73});
    // Unchecked at design; assigning it now also greys the two groups just added.
    cgbAutoStart->SetChecked(false);
}

// Rows stand 26 pixels apart: the port number at 8, the device at 34, the five line settings from
// 60 to 164, and the notice at 190. Another row pushes the notice down and needs a larger
// ExtraHeight.
void TfrmSetup::CreatePortPage(QWidget* page) {
    constexpr int Pitch = 26;
    constexpr int ListLeft = 112;
    constexpr int ListWidth = 177;
    constexpr int RowHeight = 21;
    // tr() gets a variable here, which the translation tools cannot extract, so callers mark their
    // literals with QT_TR_NOOP. The function is static, so capturing the page is enough.
    const auto label = [page](const char* caption, int top, QWidget* buddy) {
        NewLabel(tr(caption), page, {40, top, 66, RowHeight}, Qt::AlignRight | Qt::AlignVCenter)
            ->setBuddy(buddy);
    };

    cmbPortNumber =
        NewList(PortListItems(SetupSetting::PortNumber), page, {ListLeft, 8, ListWidth, RowHeight});
    label(QT_TR_NOOP("Номер"), 8, cmbPortNumber);

    // Paths under /dev/serial/by-id are long: the field takes the page's width.
    const int deviceTop = 8 + Pitch;
    // The button takes 309 to 330, and the field ends four pixels before it, which makes it 309 -
    // 4 - 112 = 193 wide against 177 for the other lists.
    constexpr int RefreshLeft = 330 - RowHeight;
    cmbPortDevice = new QComboBox(page);
    cmbPortDevice->setEditable(true);
    // Without this, Enter in the field would add the typed path to the list as if it were one of
    // the ports found.
    cmbPortDevice->setInsertPolicy(QComboBox::NoInsert);
    // Completing from the captions would put a description into the path.
    cmbPortDevice->setCompleter(nullptr);
    cmbPortDevice->setGeometry(ListLeft, deviceTop, RefreshLeft - 4 - ListLeft, RowHeight);
    label(QT_TR_NOOP("Устройство"), deviceTop, cmbPortDevice);
    btnRefreshPorts = new QToolButton(page);
    btnRefreshPorts->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    btnRefreshPorts->setToolTip(tr("Обновить список портов"));
    btnRefreshPorts->setGeometry(RefreshLeft, deviceTop, RowHeight, RowHeight);

    // List is a reference to the dialog's own pointer, so assigning row.List in the loop sets
    // cmbPortSpeed and the others, even though the rows are const.
    struct Row {
        const char* Label;
        QComboBox*& List;
        SetupSetting Setting;
    };
    // The order here is the order on the page. SetTabOrder names the same lists separately, so a
    // new or moved row has to be changed there too.
    const Row rows[] = {
        {QT_TR_NOOP("Скорость"), cmbPortSpeed, SetupSetting::PortSpeed},
        {QT_TR_NOOP("Биты данных"), cmbDataBits, SetupSetting::DataBits},
        {QT_TR_NOOP("Паритет"), cmbPortParity, SetupSetting::PortParity},
        {QT_TR_NOOP("Стоп-биты"), cmbStopBits, SetupSetting::StopBits},
        {QT_TR_NOOP("Управление потоком"), cmbFlowControl, SetupSetting::FlowControl},
    };
    int top = deviceTop + Pitch;
    for (const Row& row : rows) {
        const bool speed = row.Setting == SetupSetting::PortSpeed;
        // The speed list starts empty, as FillSpeedList adds the rates in its own order together
        // with their indexes.
        row.List = NewList(speed ? QStringList{} : PortListItems(row.Setting), page,
                           {ListLeft, top, ListWidth, RowHeight});
        if (speed)
            FillSpeedList(*row.List);
        label(row.Label, top, row.List);
        top += Pitch;
    }

    lblPortNotice = new QLabel(tr("Порт открыт с прежними настройками: новые вступят в силу при "
                                  "следующем запуске записи"),
                               page);
    lblPortNotice->setWordWrap(true);
    lblPortNotice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // After five rows top is 60 + 5 * 26 = 190. The height is that of two wrapped lines in the
    // dialog's font.
    lblPortNotice->setGeometry(8, top, 322, 2 * fontMetrics().lineSpacing() + 2);
    // A child hidden explicitly stays hidden when the dialog is shown, so the notice waits until
    // it is shown by a call of its own.
    lblPortNotice->hide();
}

void TfrmSetup::CreateLogPage(QWidget* page) {
    // What the copy holds is the window's text, not the log's bytes: the caption says so.
    cbxDoubleLog =
        NewCheckBox(tr("Копия текста окна (.txt) рядом с log-файлом"), page, {16, 4, 305, 17});
    cbxDoubleLog->setToolTip(
        tr("В файл .txt рядом с log-файлом дописывается текст окна,\nкак он показан, с "
           "набранными в нём правками:\nв полночь, при выходе и когда старые строки уходят из "
           "окна"));

    // The label's height follows the font while its bottom stays three pixels above the field: at
    // a height of 13 it runs from 20 to 33, and the field starts at 36.
    const int labelHeight = fontMetrics().height();
    auto* pathLabel =
        NewLabel(tr("Каталог хранения логов"), page, {16, 36 - 3 - labelHeight, 277, labelHeight},
                 Qt::AlignLeft | Qt::AlignBottom);
    edtLogPath = new QLineEdit(page);
    edtLogPath->setGeometry(16, 36, 277, 21);
    pathLabel->setBuddy(edtLogPath);

    btnFolder = new QToolButton(page);
    btnFolder->setIcon(FolderButtonImage());
    btnFolder->setToolTip(tr("Каталог хранения логов"));
    btnFolder->setGeometry(300, 36, 21, 21);

    edtLogPrefix = new QLineEdit(page);
    edtLogPrefix->setGeometry(128, 64, 193, 21);
    NewLabel(tr("Префикс имени лога"), page, {16, 64, 128 - 3 - 16, 21},
             Qt::AlignRight | Qt::AlignVCenter)
        ->setBuddy(edtLogPrefix);

    rgpLogName = NewRadioGroup(tr(" Формат имени лога "),
                               {tr("день, месяц, год"), tr("год, месяц, день"),
                                tr("месяц, день, год"), tr("месяц, год, день")},
                               page, {16, 88, 305, 61});
    // Four items in two columns need two rows, which is what the height of 61 has room for.
    rgpLogName->SetColumns(2);

    cbxTimeStamps = NewCheckBox(tr("Метка времени в начале строки"), page, {16, 156, 305, 17});
    cmbCodePage = NewList(CodePageNames(), page, {128, 180, 193, 21});
    NewLabel(tr("Кодировка данных"), page, {16, 180, 128 - 3 - 16, 21},
             Qt::AlignRight | Qt::AlignVCenter)
        ->setBuddy(cmbCodePage);
}

void TfrmSetup::CreateSignalsPage(QWidget* page) {
    // The validator limits typing but does not guarantee a value in range: an empty field, or
    // 99999 against the limit of 10080, counts as unfinished input and can stay there. Whoever
    // reads the text has to expect that.
    edtSilenceMinutes = new QLineEdit(page);
    edtSilenceMinutes->setGeometry(260, 8, 61, 21);
    // Up to a week; 0 is off.
    edtSilenceMinutes->setValidator(new QIntValidator(0, 7 * 24 * 60, edtSilenceMinutes));
    edtSilenceMinutes->setToolTip(tr("0 — не предупреждать"));
    NewLabel(tr("Предупреждать, если нет данных N мин"), page, {16, 8, 260 - 3 - 16, 21},
             Qt::AlignLeft | Qt::AlignVCenter)
        ->setBuddy(edtSilenceMinutes);

    const int labelHeight = fontMetrics().height();
    auto* commandLabel =
        NewLabel(tr("Команда при сигнале и по его окончании"), page,
                 {16, 56 - 3 - labelHeight, 305, labelHeight}, Qt::AlignLeft | Qt::AlignBottom);
    edtAlarmCommand = new QLineEdit(page);
    edtAlarmCommand->setGeometry(16, 56, 305, 21);
    // Shown while the field is empty and never part of its text, so the example cannot be taken
    // for a command.
    edtAlarmCommand->setPlaceholderText(tr("/usr/local/bin/программа аргументы"));
    edtAlarmCommand->setToolTip(
        tr("Запускается без оболочки; после ваших аргументов получает событие "
           "(silent, data или ended) и время начала тишины"));
    commandLabel->setBuddy(edtAlarmCommand);

    cbxLogEvents = NewCheckBox(tr("Отмечать события в log-файле"), page, {16, 92, 305, 17});
    cbxLogEvents->setToolTip(tr("Строки вида «--- дата время Ostrel: событие ---» среди принятых"));
}

void TfrmSetup::SetTabOrder() {
    // One chain runs through all four pages and ends at the buttons. Controls on pages not in view
    // are skipped by Qt when Tab is pressed. For the auto-start group the chain takes its inner
    // check box.
    QList<QWidget*> order = {PageControl, cbxSysTray, cbxAnimate, cbxStartLog,
                             cgbAutoStart->CheckBox()};
    // Each radio button is listed by itself, counted from the group's items, so an added item
    // joins the chain without a change here.
    for (const TRadioGroup* group : {rgpSource, rgpUser}) {
        for (int index = 0; index < group->Items().size(); ++index)
            order << group->Button(index);
    }
    order << cmbPortNumber << cmbPortDevice << btnRefreshPorts << cmbPortSpeed << cmbDataBits
          << cmbPortParity << cmbStopBits << cmbFlowControl << cbxDoubleLog << edtLogPath
          << btnFolder << edtLogPrefix;
    for (int index = 0; index < rgpLogName->Items().size(); ++index)
        order << rgpLogName->Button(index);
    order << cbxTimeStamps << cmbCodePage;
    order << edtSilenceMinutes << edtAlarmCommand << cbxLogEvents;
    order << btnOk << btnCancel << btnApply;
    // Qt links widgets in pairs, so the pairs go from front to back, each starting with the widget
    // the previous one ended with.
    for (qsizetype index = 1; index < order.size(); ++index)
        QWidget::setTabOrder(order[index - 1], order[index]);
}

} // namespace ostrel
