#pragma once

#include "controls/day_log_find.h"
#include "controls/memo_search.h"

#include <QRect>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QShortcut;
class QToolButton;

namespace ostrel {

class TMemo;

// What the find bar needs of the day's log to look beyond the memo.
struct DayLogAccess {
    std::function<QString()> Path; // the day's log, as it is named now
    // The time a line of the log names (its arrival stamp), or empty.
    std::function<QString(const QByteArray& line)> TimeOf;
    std::function<void()> Open; // opens the day's log with the desktop's program
};

// The find bar under the memo: the text, match case, up and down. Ctrl+F opens it, F3 and
// Shift+F3 find the next and the previous match from anywhere in the window, Esc closes it.
// While it is open the memo gives it the bottom of its place and marks every match in view.
// With the day's log given, a find goes on past the memo's ends into the log's lines the
// memo does not hold (earlier runs of the day, lines the memo has let go): such a match shows
// in a second row of the bar, with its line's number and time and a button that opens the
// log, and the next find goes on from there.
class TFindBar : public QWidget {
    Q_OBJECT

public:
    // `memoPlace` is the memo's place in the window, which the bar shares with it.
    TFindBar(TMemo& memo, const QRect& memoPlace, QWidget* window);

    void SetDayLog(DayLogAccess access);

    void Open();
    void Close();
    // Selects the next match, or with `forward` off the previous one; opens the bar when
    // there is nothing to look for yet.
    void Find(bool forward);

    QLineEdit* Text() const { return FText; }
    QCheckBox* MatchCase() const { return FMatchCase; }
    QToolButton* Up() const { return FUp; }
    QToolButton* Down() const { return FDown; }
    // "Не найдено" (in the language of the window) after a search that found nothing,
    // "Поиск…" while the log is searched, else empty.
    QString Outcome() const;
    // The row that shows a match found in the day's log: its text, and the log's button.
    QLabel* LogMatch() const { return FLogMatch; }
    QToolButton* OpenLog() const { return FOpenLog; }
    bool Searching() const { return FScan != nullptr; }

private:
    // What comes after a search of the log that found nothing.
    enum class Then { NotFound, Memo, MemoThenLog };

    static QString NotFoundText();
    void SearchChanged();
    void ShowOutcome(bool found);
    MemoSearch Search() const;
    // The log's part the memo does not hold.
    DayLogRegion Region() const;
    void StartLogScan(bool forward, std::optional<DayLogPlace> from, Then then);
    void StepLogScan();
    void StopLogScan();
    // From the memo's start forward, or its end backward; false when it holds no match.
    bool SelectInMemoFromEdge(bool forward);
    void ShowLogMatch(const DayLogMatch& match);
    void HideLogMatch();
    void PlaceRows();

    TMemo& FMemo;
    QRect FMemoPlace;
    QLineEdit* FText = nullptr;
    QCheckBox* FMatchCase = nullptr;
    QToolButton* FUp = nullptr;
    QToolButton* FDown = nullptr;
    QLabel* FOutcome = nullptr;
    QShortcut* FEscape = nullptr;
    QWidget* FLogRow = nullptr;
    QLabel* FLogMatch = nullptr;
    QToolButton* FOpenLog = nullptr;

    DayLogAccess FDayLog;
    // Where the memo's received lines start in the day's log: its size when the first line
    // came into an empty memo, and the bytes the memo has let go since.
    bool FMemoFresh = true;
    QString FMemoLog;
    qint64 FMemoStart = 0;
    qint64 FLetGo = 0;

    std::unique_ptr<TDayLogScan> FScan;
    bool FScanForward = true;
    Then FThen = Then::NotFound;
    QTimer FStepTimer;
    // The log's match shown, from which the next find goes on.
    std::optional<DayLogMatch> FInLog;
};

} // namespace ostrel
