/*
 * Lays a hidden strip over the bottom of the memo's place and turns its controls and the window's
 * shortcuts into searches in the memo. The text and the case choice reach the memo through
 * SearchChanged, which sets its highlight; Find then hands FindNext no more than a direction and
 * shows the outcome. Opening and closing resize the memo and set or clear that highlight, so a
 * search has to come after Open.
 */
#include "find_bar.h"

#include "controls/memo.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QToolButton>

namespace ostrel {

namespace {

constexpr int BarHeight = 24;

QToolButton* NewButton(QWidget* parent, const QString& caption, const QString& hint) {
    auto* button = new QToolButton(parent);
    button->setText(caption);
    button->setToolTip(hint);
    button->setAutoRaise(true);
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
    // bottom() is the last pixel row inside the rectangle, hence the + 1: a memo place with top 10
    // and height 200 has bottom 209, so the bar starts at 186, and the memo shortened by Open ends
    // at 185.
    setGeometry(memoPlace.left(), memoPlace.bottom() + 1 - BarHeight, memoPlace.width(), BarHeight);
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 1, 2, 1);
    layout->setSpacing(4);
    auto* caption = new QLabel(tr("Найти:"), this);
    FText = new QLineEdit(this);
    FText->setObjectName(QStringLiteral("FindText"));
    FText->setClearButtonEnabled(true);
    caption->setBuddy(FText);
    FMatchCase = new QCheckBox(tr("Регистр"), this);
    FMatchCase->setObjectName(QStringLiteral("FindMatchCase"));
    FMatchCase->setToolTip(tr("Различать прописные и строчные буквы"));
    FMatchCase->setFocusPolicy(Qt::NoFocus);
    FUp = NewButton(this, QStringLiteral("▲"), tr("Найти выше (Shift+F3)"));
    FUp->setObjectName(QStringLiteral("FindUp"));
    FDown = NewButton(this, QStringLiteral("▼"), tr("Найти ниже (F3)"));
    FDown->setObjectName(QStringLiteral("FindDown"));
    FOutcome = new QLabel(this);
    // Room for the outcome, so the bar does not shift when it comes.
    FOutcome->setMinimumWidth(fontMetrics().horizontalAdvance(NotFoundText()));
    QToolButton* const close = NewButton(this, QStringLiteral("✕"), tr("Закрыть (Esc)"));
    close->setObjectName(QStringLiteral("FindClose"));
    layout->addWidget(caption);
    layout->addWidget(FText, 1);
    layout->addWidget(FMatchCase);
    layout->addWidget(FUp);
    layout->addWidget(FDown);
    layout->addWidget(FOutcome);
    layout->addWidget(close);
    // Without this the bar would appear together with the window, as child widgets do.
    hide();

    connect(FText, &QLineEdit::textChanged, this, &TFindBar::SearchChanged);
    connect(FMatchCase, &QCheckBox::toggled, this, &TFindBar::SearchChanged);
    // returnPressed carries no modifiers, so the keyboard state tells Enter, which searches down,
    // from Shift+Enter, which searches up.
    connect(FText, &QLineEdit::returnPressed, this,
            [this] { Find(!(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier)); });
    connect(FUp, &QToolButton::clicked, this, [this] { Find(false); });
    connect(FDown, &QToolButton::clicked, this, [this] { Find(true); });
    connect(close, &QToolButton::clicked, this, &TFindBar::Close);

    // The window's keys: they work with the focus in the memo too.
    auto* open = new QShortcut(QKeySequence::Find, window);
    connect(open, &QShortcut::activated, this, &TFindBar::Open);
    auto* next = new QShortcut(QKeySequence(Qt::Key_F3), window);
    connect(next, &QShortcut::activated, this, [this] { Find(true); });
    auto* previous = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), window);
    connect(previous, &QShortcut::activated, this, [this] { Find(false); });
    FEscape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    // Off while the bar is closed, so that Esc stays free for the rest of the window.
    FEscape->setEnabled(false);
    connect(FEscape, &QShortcut::activated, this, &TFindBar::Close);
}

void TFindBar::Open() {
    if (isHidden()) {
        FMemo.setGeometry(FMemoPlace.adjusted(0, 0, 0, -BarHeight));
        show();
        raise();
        FEscape->setEnabled(true);
        SearchChanged();
    }
    // Also runs when the bar is already open: Ctrl+F then brings the focus back to the text.
    FText->setFocus(Qt::ShortcutFocusReason);
    FText->selectAll();
}

void TFindBar::Close() {
    if (isHidden())
        return;
    hide();
    FEscape->setEnabled(false);
    FMemo.setGeometry(FMemoPlace);
    FMemo.SetHighlight({});
    FMemo.setFocus(Qt::OtherFocusReason);
}

void TFindBar::Find(bool forward) {
    if (FText->text().isEmpty()) {
        Open();
        return;
    }
    // Has to come before FindNext: Close emptied the memo's highlight, and Open sets it again from
    // the text that stayed in the field.
    if (isHidden())
        Open();
    ShowOutcome(FMemo.FindNext(forward));
}

QString TFindBar::Outcome() const {
    return FOutcome->text();
}

void TFindBar::SearchChanged() {
    FMemo.SetHighlight(
        {FText->text(), FMatchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive});
    // An outcome belongs to the search it came from, not to the changed one.
    FOutcome->clear();
}

void TFindBar::ShowOutcome(bool found) {
    FOutcome->setText(found ? QString() : NotFoundText());
}

} // namespace ostrel
