#include "main_status_bar.h"

#include "controls/frame_pacer.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <qdrawutil.h>

#include <numeric>
#include <utility>

namespace ostrel {

TMainStatusBar::TMainStatusBar(QWidget* parent) : QWidget(parent) {
    setFixedSize(std::accumulate(PanelWidths.begin(), PanelWidths.end(), 0), BarHeight);
    // The hint depends on the pointer alone, so every move counts, not only drags.
    setMouseTracking(true);
    FHintTimer.setSingleShot(true);
    FHintTimer.setInterval(HintPause);
    connect(&FHintTimer, &QTimer::timeout, this, &TMainStatusBar::ShowHint);
}

void TMainStatusBar::SetPanelWidths(const TPanelWidths& widths) {
    FWidths = widths;
    update();
}

int TMainStatusBar::PanelLeft(int panel) const {
    return std::accumulate(FWidths.begin(), FWidths.begin() + panel, 0);
}

// Each panel keeps two pixels to its right free and two rows at the top, as the bars of the
// original desktop did; the bevel is one pixel wide.
QRect TMainStatusBar::BevelRect(int panel) const {
    return QRect(PanelLeft(panel), 2, FWidths.at(std::size_t(panel)) - 2, BarHeight - 2);
}

QRect TMainStatusBar::PanelRect(int panel) const {
    return BevelRect(panel).adjusted(1, 1, -1, -1);
}

QRect TMainStatusBar::TextRect(int panel) const {
    return PanelRect(panel).adjusted(2, 0, -1, 0);
}

bool TMainStatusBar::PanelTextCut(int panel) const {
    return fontMetrics().horizontalAdvance(PanelText(panel)) > TextRect(panel).width();
}

void TMainStatusBar::SetPanelText(int panel, const QString& text) {
    QString& stored = FTexts.at(std::size_t(panel));
    if (stored == text)
        return;
    stored = text;
    // The clock changes two panels every second; the rest of the bar stays as it is.
    if (!FFrames) {
        update(BevelRect(panel));
        return;
    }
    FChanged.at(std::size_t(panel)) = true;
    FFrames->Request(FFrameSlot);
}

void TMainStatusBar::SetFramePacer(TFramePacer& frames) {
    FFrames = &frames;
    FFrameSlot = frames.Register([this] {
        for (int panel = 0; panel < PanelCount(); ++panel) {
            if (std::exchange(FChanged.at(std::size_t(panel)), false))
                update(BevelRect(panel));
        }
    });
}

void TMainStatusBar::SetHint(const QString& hint) {
    if (hint == FHint)
        return;
    FHint = hint;
    setToolTip(hint);
    CancelHint();
    if (!hint.isEmpty())
        FHintTimer.start();
}

void TMainStatusBar::SetOnDrawPanel(TDrawPanelEvent handler) {
    FOnDrawPanel = std::move(handler);
    update();
}

bool TMainStatusBar::event(QEvent* event) {
    // The bar times its hint itself: Qt's own tool tip would come at another delay and keep
    // the text of the place where it first appeared.
    if (event->type() == QEvent::ToolTip)
        return true;
    return QWidget::event(event);
}

void TMainStatusBar::paintEvent(QPaintEvent*) {
    QPainter canvas(this);
    for (int panel = 0; panel < PanelCount(); ++panel) {
        // A panel given no room is not there at all.
        if (FWidths.at(std::size_t(panel)) <= 0)
            continue;
        qDrawShadePanel(&canvas, BevelRect(panel), palette(), true, 1);
        const QRect inside = PanelRect(panel);
        if (panel >= FirstDrawnPanel) {
            if (FOnDrawPanel) {
                canvas.save();
                canvas.setClipRect(inside);
                FOnDrawPanel(*this, canvas, panel, inside);
                canvas.restore();
            }
            continue;
        }
        const QRect textRect = TextRect(panel);
        const QString text =
            fontMetrics().elidedText(PanelText(panel), Qt::ElideRight, textRect.width());
        canvas.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
}

void TMainStatusBar::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    FPointer = at;
    if (FOnMouseMove)
        FOnMouseMove(event->modifiers(), at.x(), at.y());
    // Back over the bar with the hint it had: the hint comes again after the pause.
    if (!FHint.isEmpty() && !FHintShown && !FHintTimer.isActive())
        FHintTimer.start();
    QWidget::mouseMoveEvent(event);
}

void TMainStatusBar::mousePressEvent(QMouseEvent* event) {
    CancelHint();
    const QPoint at = event->position().toPoint();
    if (FOnMouseDown)
        FOnMouseDown(event->button(), event->modifiers(), at.x(), at.y());
    QWidget::mousePressEvent(event);
}

void TMainStatusBar::leaveEvent(QEvent* event) {
    CancelHint();
    QWidget::leaveEvent(event);
}

void TMainStatusBar::hideEvent(QHideEvent* event) {
    CancelHint();
    QWidget::hideEvent(event);
}

void TMainStatusBar::ShowHint() {
    if (FHint.isEmpty())
        return;
    QToolTip::showText(mapToGlobal(FPointer), FHint, this, rect());
    FHintShown = true;
}

void TMainStatusBar::CancelHint() {
    FHintTimer.stop();
    if (FHintShown && QToolTip::isVisible())
        QToolTip::hideText();
    FHintShown = false;
}

} // namespace ostrel
