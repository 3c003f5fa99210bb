#pragma once

#include <QPoint>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>

class QPainter;

namespace ostrel {

class TFramePacer;

// The main window's status bar: seven panels of fixed width, side by side from the left. The
// bar draws the text panels itself; the owner draws the picture panels. Its hint follows the
// pointer and shows after the pointer has rested for HintPause.
class TMainStatusBar : public QWidget {
public:
    static constexpr std::array<int, 7> PanelWidths = {130, 50, 62, 170, 20, 20, 20};
    static constexpr int FirstDrawnPanel = 4; // the panels from here on are the owner's
    static constexpr int BarHeight = 21;
    static constexpr int HintPause = 250; // ms

    using TDrawPanelEvent =
        std::function<void(TMainStatusBar& bar, QPainter& canvas, int panel, const QRect& rect)>;
    using TMouseMoveEvent = std::function<void(Qt::KeyboardModifiers shift, int x, int y)>;
    using TMouseDownEvent =
        std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)>;

    explicit TMainStatusBar(QWidget* parent = nullptr);

    static constexpr int PanelCount() { return int(PanelWidths.size()); }
    static int PanelLeft(int panel);
    // The inside of the panel's bevel, where its text or picture goes.
    static QRect PanelRect(int panel);

    const QString& PanelText(int panel) const { return FTexts.at(std::size_t(panel)); }
    // The text at once; drawn at the next frame of `frames` once given one.
    void SetPanelText(int panel, const QString& text);
    void SetFramePacer(TFramePacer& frames);

    // Also the widget's tool tip; empty shows nothing.
    const QString& Hint() const { return FHint; }
    void SetHint(const QString& hint);

    const TDrawPanelEvent& OnDrawPanel() const { return FOnDrawPanel; }
    void SetOnDrawPanel(TDrawPanelEvent handler);
    void SetOnMouseMove(TMouseMoveEvent handler) { FOnMouseMove = std::move(handler); }
    void SetOnMouseDown(TMouseDownEvent handler) { FOnMouseDown = std::move(handler); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    static QRect BevelRect(int panel);
    void ShowHint();
    void CancelHint();

    std::array<QString, PanelWidths.size()> FTexts;
    std::array<bool, PanelWidths.size()> FChanged{};
    TFramePacer* FFrames = nullptr;
    int FFrameSlot = -1;
    QString FHint;
    QPoint FPointer; // where the hint belongs
    bool FHintShown = false;
    QTimer FHintTimer;
    TDrawPanelEvent FOnDrawPanel;
    TMouseMoveEvent FOnMouseMove;
    TMouseDownEvent FOnMouseDown;
};

} // namespace ostrel
