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

// The main window's status bar: seven panels side by side from the left, of the widths of the
// design unless the owner sets others. The bar draws the text panels itself; the owner draws
// the picture panels. Its hint follows the pointer and shows after the pointer has rested for
// HintPause.
class TMainStatusBar : public QWidget {
public:
    using TPanelWidths = std::array<int, 7>;
    static constexpr TPanelWidths PanelWidths = {130, 50, 62, 170, 20, 20, 20};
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
    const TPanelWidths& Widths() const { return FWidths; }
    // The bar keeps its width; the widths should add up to it.
    void SetPanelWidths(const TPanelWidths& widths);
    int PanelLeft(int panel) const;
    // The inside of the panel's bevel, where its text or picture goes.
    QRect PanelRect(int panel) const;
    // Whether the panel's text is cut short to fit, in the font in use.
    bool PanelTextCut(int panel) const;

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
    QRect BevelRect(int panel) const;
    QRect TextRect(int panel) const;
    void ShowHint();
    void CancelHint();

    TPanelWidths FWidths = PanelWidths;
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
