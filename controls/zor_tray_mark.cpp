#include "zor_tray_mark.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <array>

namespace ostrel {

namespace {

// The sizes trays draw their icons at.
constexpr std::array<int, 5> MarkedSizes = {16, 22, 24, 32, 48};

void PaintMark(QPainter& painter, int size) {
    // Over half the icon, so that it still reads at 16 pixels.
    const qreal side = size * 0.62;
    const QRectF box(size - side, size - side, side, side);
    QPainterPath triangle;
    triangle.moveTo(box.center().x(), box.top());
    triangle.lineTo(box.right(), box.bottom());
    triangle.lineTo(box.left(), box.bottom());
    triangle.closeSubpath();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, std::max(1.0, size / 16.0)));
    painter.setBrush(QColor(255, 200, 0));
    painter.drawPath(triangle);
    // The "!" as two strokes, so that no font is needed.
    const qreal x = box.center().x();
    painter.setPen(QPen(Qt::black, std::max(1.5, side / 7.0), Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(x, box.top() + side * 0.34), QPointF(x, box.top() + side * 0.68));
    painter.drawLine(QPointF(x, box.top() + side * 0.76), QPointF(x, box.top() + side * 0.88));
}

} // namespace

QIcon WithWarningMark(const QIcon& icon) {
    QIcon marked;
    for (const int size : MarkedSizes) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        icon.paint(&painter, QRect(0, 0, size, size));
        PaintMark(painter, size);
        painter.end();
        marked.addPixmap(pixmap);
    }
    return marked;
}

} // namespace ostrel
