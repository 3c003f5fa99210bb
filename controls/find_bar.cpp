/*
 * Shows a find bar over the bottom of the memo and searches both the memo and the part of the
 * day's log that the memo no longer holds. Find tries the memo from the selection to its edge,
 * then the log, then the memo from its other edge, as if they formed one ring. The log is read in
 * steps driven by a timer, and what follows a scan without a match is kept in FThen. Signals from
 * the memo keep track of where its lines begin in the log.
 */
#include "find_bar.h"

#include "controls/memo.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace ostrel {

namespace {

constexpr int RowHeight = 24;

QToolButton* NewButton(QWidget* parent, const QString& caption, const QString& hint) {
    auto* button = new QToolButton(parent);
    button->setText(caption);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    // Clicking the button leaves the focus in the search text or the memo.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

QString TFindBar::NotFoundText() {
    return tr("Не найдено");
}

TFindBar::TFindBar(TMemo& memo, const QRect& memoPlace, QWidget* window)
    : QWidget(window), FMemo(memo), FMemoPlace(memoPlace) {
    setObjectName(QStringLiteral("FindBar"));
    setAutoFillBackground(true);
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    auto* findRow = new QWidget(this);
    findRow->setFixedHeight(RowHeight);
    auto* layout = new QHBoxLayout(findRow);
    layout->setContentsMargins(4, 1, 2, 1);
    layout->setSpacing(4);
    auto* caption = new QLabel(tr("Найти:"), findRow);
    FText = new QLineEdit(findRow);
    FText->setObjectName(QStringLiteral("FindText"));
    FText->setClearButtonEnabled(true);
    caption->setBuddy(FText);
    FMatchCase = new QCheckBox(tr("Регистр"), findRow);
    FMatchCase->setObjectName(QStringLiteral("FindMatchCase"));
    FMatchCase->setToolTip(tr("Различать прописные и строчные буквы"));
    FMatchCase->setFocusPolicy(Qt::NoFocus);
    FUp = NewButton(findRow, QStringLiteral("▲"), tr("Найти выше (Shift+F3)"));
    FUp->setObjectName(QStringLiteral("FindUp"));
    FDown = NewButton(findRow, QStringLiteral("▼"), tr("Найти ниже (F3)"));
    FDown->setObjectName(QStringLiteral("FindDown"));
    FOutcome = new QLabel(findRow);
    // Room for the outcome, so the bar does not shift when it comes.
    FOutcome->setMinimumWidth(fontMetrics().horizontalAdvance(NotFoundText()));
    QToolButton* const close = NewButton(findRow, QStringLiteral("✕"), tr("Закрыть (Esc)"));
    close->setObjectName(QStringLiteral("FindClose"));
    layout->addWidget(caption);
    layout->addWidget(FText, 1);
    layout->addWidget(FMatchCase);
    layout->addWidget(FUp);
    layout->addWidget(FDown);
    layout->addWidget(FOutcome);
    layout->addWidget(close);
    rows->addWidget(findRow);

    // A match in the day's log beyond the memo: the line itself, read-only, and the log.
    FLogRow = new QWidget(this);
    FLogRow->setFixedHeight(RowHeight);
    auto* logLayout = new QHBoxLayout(FLogRow);
    logLayout->setContentsMargins(4, 1, 2, 1);
    logLayout->setSpacing(4);
    FLogMatch = new QLabel(FLogRow);
    FLogMatch->setObjectName(QStringLiteral("FindLogMatch"));
    FLogMatch->setTextFormat(Qt::PlainText);
    // The label's text must not claim width: a long log line would otherwise widen the row instead
    // of being shortened to it.
    FLogMatch->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    FOpenLog = NewButton(FLogRow, tr("Открыть log-файл"), tr("Открыть log-файл за сегодня"));
    FOpenLog->setObjectName(QStringLiteral("FindOpenLog"));
    logLayout->addWidget(FLogMatch, 1);
    logLayout->addWidget(FOpenLog);
    rows->addWidget(FLogRow);
    FLogRow->hide();
    hide();
    // The bar is hidden by now, so this places the bar but leaves the memo at its full size.
    PlaceRows();

    connect(FText, &QLineEdit::textChanged, this, &TFindBar::SearchChanged);
    connect(FMatchCase, &QCheckBox::toggled, this, &TFindBar::SearchChanged);
    // Enter finds downward, Shift+Enter upward.
    connect(FText, &QLineEdit::returnPressed, this,
            [this] { Find(!(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier)); });
    connect(FUp, &QToolButton::clicked, this, [this] { Find(false); });
    connect(FDown, &QToolButton::clicked, this, [this] { Find(true); });
    connect(close, &QToolButton::clicked, this, &TFindBar::Close);
    connect(FOpenLog, &QToolButton::clicked, this, [this] {
        if (FDayLog.Open)
            FDayLog.Open();
    });
    // With a zero interval, each pass of the event loop runs one step, so the window can handle
    // its events between steps.
    FStepTimer.setInterval(0);
    connect(&FStepTimer, &QTimer::timeout, this, &TFindBar::StepLogScan);

    // Where the memo's lines start in the log. The engine shows a line before it writes it,
    // so the log's size then is where that line goes.
    connect(&memo, &TMemo::Received, this, [this] {
        // Only the first line after the memo was emptied marks the start; later ones must not move
        // it.
        if (!FMemoFresh || !FDayLog.Path)
            return;
        FMemoFresh = false;
        FMemoLog = FDayLog.Path();
        FMemoStart = QFileInfo(FMemoLog).size();
        FLetGo = 0;
    });
    // Bytes that leave the memo move its beginning further into the log; Region adds them to the
    // start.
    connect(&memo, &TMemo::LinesLeft, this,
            [this](const QByteArray& bytes) { FLetGo += bytes.size(); });
    connect(&memo, &TMemo::Cleared, this, [this] { FMemoFresh = true; });

    // The window's keys: they work with the focus in the memo too.
    auto* open = new QShortcut(QKeySequence::Find, window);
    connect(open, &QShortcut::activated, this, &TFindBar::Open);
    auto* next = new QShortcut(QKeySequence(Qt::Key_F3), window);
    connect(next, &QShortcut::activated, this, [this] { Find(true); });
    auto* previous = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), window);
    connect(previous, &QShortcut::activated, this, [this] { Find(false); });
    FEscape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    // Escape is taken from the window only while the bar is open.
    FEscape->setEnabled(false);
    connect(FEscape, &QShortcut::activated, this, &TFindBar::Close);
}

void TFindBar::SetDayLog(DayLogAccess access) {
    FDayLog = std::move(access);
}

void TFindBar::PlaceRows() {
    const int height = FLogRow->isHidden() ? RowHeight : 2 * RowHeight;
    // QRect's bottom() is top + height - 1, hence the + 1. For a memo place at top 100 and 300
    // high, one row starts at 399 + 1 - 24 = 376 and the memo keeps 276 pixels, ending just above
    // it.
    setGeometry(FMemoPlace.left(), FMemoPlace.bottom() + 1 - height, FMemoPlace.width(), height);
    if (!isHidden())
        FMemo.setGeometry(FMemoPlace.adjusted(0, 0, 0, -height));
}

void TFindBar::Open() {
    if (isHidden()) {
        show();
        // Called after show(), because PlaceRows shrinks the memo only for a bar that is not
        // hidden.
        PlaceRows();
        raise();
        FEscape->setEnabled(true);
        // Close took the highlight away but left the text, so reopening has to apply the search
        // again.
        SearchChanged();
    }
    FText->setFocus(Qt::ShortcutFocusReason);
    FText->selectAll();
}

void TFindBar::Close() {
    if (isHidden())
        return;
    // The scan is stopped first, so that no late step can show a result in a closed bar.
    StopLogScan();
    HideLogMatch();
    hide();
    FEscape->setEnabled(false);
    FMemo.setGeometry(FMemoPlace);
    FMemo.SetHighlight({});
    FMemo.setFocus(Qt::OtherFocusReason);
}

MemoSearch TFindBar::Search() const {
    return {FText->text(), FMatchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive};
}

void TFindBar::Find(bool forward) {
    if (FText->text().isEmpty()) {
        Open();
        return;
    }
    if (isHidden())
        Open();
    if (!FDayLog.Path) {
        ShowOutcome(FMemo.FindNext(forward));
        return;
    }
    // One search at a time: the keys wait while the log is read.
    if (FScan)
        return;
    if (FInLog) {
        // Goes on from the log line shown: downward from the line after it, upward from the lines
        // that start before it. Several matches in one line therefore count as one stop.
        StartLogScan(forward, forward ? FInLog->Next : FInLog->At, Then::MemoThenLog);
        return;
    }
    // In the memo up to its end (or start); what lies round it comes after the log's part.
    const MemoPosition cursor = FMemo.CursorPosition();
    const MemoPosition anchor = FMemo.AnchorPosition();
    // Starts from the far end of the selection in the search direction, so the match already
    // selected is not found again.
    const MemoPosition from = forward ? std::max(cursor, anchor) : std::min(cursor, anchor);
    const std::optional<MemoMatch> match =
        FindInMemo(FMemo.Text(), Search(), from, forward, FMemo.CodePage());
    if (match && (forward ? !(match->From < from) : !(from < match->To))) {
        FMemo.SetCursorPosition(match->From);
        FMemo.SetCursorPosition(match->To, true);
        ShowOutcome(true);
        return;
    }
    // Downward the log is read from its first line; upward, no place means from the region's end.
    StartLogScan(forward, forward ? std::optional<DayLogPlace>(DayLogPlace{}) : std::nullopt,
                 Then::Memo);
}

DayLogRegion TFindBar::Region() const {
    DayLogRegion region{FDayLog.Path(), -1, {}};
    // An empty memo, or one that holds another day's lines: the whole log is beyond it.
    if (FMemoFresh || region.Path != FMemoLog)
        return region;
    // With the memo's first line at byte 1000 and 300 bytes let go since, the log's own part ends
    // at 1300.
    region.End = FMemoStart + FLetGo;
    // While no line has left, the memo still begins at the recorded start and needs no line to
    // stop at.
    if (FLetGo > 0 && FMemo.LineCount() > 0) {
        QByteArray first = FMemo.Text().Line(0);
        const qsizetype lineFeed = first.indexOf('\n');
        // The line end is cut just as the scan cuts it from the log's lines; otherwise the two
        // would never compare equal.
        if (lineFeed >= 0)
            first.truncate(lineFeed);
        if (first.endsWith('\r'))
            first.chop(1);
        region.StopAt = first;
    }
    return region;
}

void TFindBar::StartLogScan(bool forward, std::optional<DayLogPlace> from, Then then) {
    FScan = std::make_unique<TDayLogScan>(Region(), Search(), FMemo.CodePage(), forward, from);
    FScanForward = forward;
    FThen = then;
    FOutcome->setText(tr("Поиск…"));
    // The first step runs at once, so a small log gives its result without the timer. It may clear
    // FScan, or replace it with a follow-up scan, which is why FScan is tested again below.
    StepLogScan();
    if (FScan)
        FStepTimer.start();
}

void TFindBar::StopLogScan() {
    FStepTimer.stop();
    FScan.reset();
    // Clears only the progress text; a result already shown stays.
    if (FOutcome->text() == tr("Поиск…"))
        FOutcome->clear();
}

void TFindBar::StepLogScan() {
    if (!FScan || !FScan->Step())
        return;
    // Moved out before anything else: FScan must be empty for the next Find or a follow-up scan,
    // while the match and the error are still read from this one.
    const std::unique_ptr<TDayLogScan> scan = std::move(FScan);
    FStepTimer.stop();
    FOutcome->clear();
    if (scan->Match()) {
        ShowLogMatch(*scan->Match());
        return;
    }
    const bool forward = FScanForward;
    switch (FThen) {
    case Then::NotFound:
        break;
    case Then::Memo:
        // The memo round its end: the match after the selection, or the selected one itself.
        if (SelectInMemoFromEdge(forward))
            return;
        break;
    case Then::MemoThenLog:
        // The log had nothing more beyond the line shown, so the memo comes next, from its near
        // edge.
        if (SelectInMemoFromEdge(forward))
            return;
        HideLogMatch();
        // The last lap covers the whole region and may come back to the line just left.
        // Then::NotFound makes it final, so the search cannot circle for ever.
        StartLogScan(forward, forward ? std::optional<DayLogPlace>(DayLogPlace{}) : std::nullopt,
                     Then::NotFound);
        return;
    }
    HideLogMatch();
    ShowOutcome(false);
    // Set after ShowOutcome, which empties the tooltip.
    if (!scan->Error().isEmpty())
        FOutcome->setToolTip(scan->Error());
}

bool TFindBar::SelectInMemoFromEdge(bool forward) {
    const TMemoText& text = FMemo.Text();
    // Downward from the memo's start, upward from its end, whatever is selected now.
    const std::optional<MemoMatch> match = FindInMemo(
        text, Search(), forward ? MemoPosition{} : text.End(), forward, FMemo.CodePage());
    if (!match)
        return false;
    HideLogMatch();
    FMemo.SetCursorPosition(match->From);
    FMemo.SetCursorPosition(match->To, true);
    ShowOutcome(true);
    return true;
}

void TFindBar::ShowLogMatch(const DayLogMatch& match) {
    // Remembered so that the next Find continues from this line instead of the memo's selection.
    FInLog = match;
    const QString time = FDayLog.TimeOf ? FDayLog.TimeOf(match.Text) : QString();
    const QString where = time.isEmpty()
                              ? tr("Log-файл, строка %1:").arg(match.At.Line + 1)
                              : tr("Log-файл, строка %1 (%2):").arg(match.At.Line + 1).arg(time);
    const QString shown = where + u' ' + DecodeText(FMemo.CodePage(), match.Text);
    if (FLogRow->isHidden()) {
        FLogRow->show();
        PlaceRows();
    }
    // A long record ends in "…" where the row ends; its hint has it whole.
    layout()->activate();
    FLogRow->layout()->activate();
    FLogMatch->setText(
        FLogMatch->fontMetrics().elidedText(shown, Qt::ElideRight, FLogMatch->width()));
    FLogMatch->setToolTip(shown);
    ShowOutcome(true);
}

void TFindBar::HideLogMatch() {
    // Forgotten even when the row is hidden, so that the next Find starts from the memo again.
    FInLog.reset();
    if (FLogRow->isHidden())
        return;
    FLogRow->hide();
    FLogMatch->clear();
    PlaceRows();
}

QString TFindBar::Outcome() const {
    return FOutcome->text();
}

// A new text or case setting makes both a running scan and the log line shown out of date, so both
// go before the memo is highlighted anew.
void TFindBar::SearchChanged() {
    StopLogScan();
    HideLogMatch();
    FMemo.SetHighlight(Search());
    FOutcome->clear();
}

void TFindBar::ShowOutcome(bool found) {
    // Removes the read error an earlier search may have left as the hint.
    FOutcome->setToolTip({});
    FOutcome->setText(found ? QString() : NotFoundText());
}

} // namespace ostrel
