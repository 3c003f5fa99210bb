#include "resources/pictures.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPointF>
#include <QSvgRenderer>

#include <array>
#include <vector>

namespace ostrel {
namespace {

// Every drawing is laid out on a 16-unit grid so that its strokes fall on whole pixels.
constexpr int Grid = 16;
constexpr int ListSize = 16;
constexpr std::array<int, 2> ListRenderSizes = {16, 32};

// One SVG drawn over the ones before it, shifted by some grid units.
struct TLayer {
    const char* Name;
    QPointF Offset{};
};

QPixmap Render(const std::vector<TLayer>& layers, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const qreal scale = qreal(size) / Grid;
    for (const TLayer& layer : layers) {
        QSvgRenderer renderer(QStringLiteral(":/ostrel/%1.svg").arg(QLatin1String(layer.Name)));
        renderer.render(&painter, QRectF(layer.Offset * scale, QSizeF(size, size)));
    }
    painter.end();
    return QPixmap::fromImage(image);
}

QIcon Icon(const std::vector<TLayer>& layers) {
    QIcon icon;
    for (int size : ListRenderSizes)
        icon.addPixmap(Render(layers, size));
    return icon;
}

TImageList* List(const std::vector<std::vector<TLayer>>& pictures, QObject* parent) {
    auto* list = new TImageList(ListSize, ListSize, parent);
    for (const auto& layers : pictures)
        list->Add(Icon(layers));
    return list;
}

std::vector<TLayer> Badged(const char* badge) {
    return {{"cable"}, {badge}};
}

} // namespace

TImageList* BarMenuImages(QObject* parent) {
    return List({{{"pause"}},
                 {{"resume"}},
                 {{"start"}},
                 {{"stop"}},
                 {{"save"}},
                 {{"settings"}},
                 {{"quit"}},
                 {{"home"}},
                 {{"mail"}},
                 {{"about"}},
                 {{"restore"}},
                 {{"minimise"}},
                 {{"close"}}},
                parent);
}

TImageList* StateTrayImages(QObject* parent) {
    return List({Badged("badge-paused"), Badged("badge-resumed"), Badged("badge-started"),
                 Badged("badge-stopped"), Badged("badge-port-lost"), Badged("badge-write-failed")},
                parent);
}

TImageList* AnimatedTrayImages(QObject* parent) {
    // Points a grid unit apart along the cable, from its free end into the connector; two
    // pulses travel them half a loop apart, one point per frame, and the receive light
    // flashes for the frame in which one of them reaches the connector.
    constexpr std::array<QPointF, 11> Track = {{{-1, 14.5},
                                                {0, 14.5},
                                                {1.1, 14.5},
                                                {2.2, 14.4},
                                                {3.2, 14},
                                                {3.9, 13.3},
                                                {4.35, 12.3},
                                                {4.5, 11.25},
                                                {4.5, 10.2},
                                                {4.5, 9.1},
                                                {4.5, 8}}};
    constexpr std::size_t Length = Track.size();
    const QPointF pulseCentre(8, 8);
    std::vector<std::vector<TLayer>> frames;
    for (std::size_t first = 0; first < Length; ++first) {
        const std::size_t second = (first + Length / 2 + 1) % Length;
        const bool arrived = first == Length - 1 || second == Length - 1;
        frames.push_back({{"cable"},
                          {"pulse", Track[first] - pulseCentre},
                          {"pulse", Track[second] - pulseCentre},
                          {arrived ? "led-lit" : "led"}});
    }
    return List(frames, parent);
}

TImageList* SetupTabImages(QObject* parent) {
    return List({{{"general"}}, {{"port"}}, {{"log"}}}, parent);
}

QIcon FolderButtonImage() {
    return Icon({{"folder"}});
}

QIcon ApplyButtonImage() {
    return Icon({{"apply"}});
}

QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(Render({{"ostrel"}}, size));
    return icon;
}

} // namespace ostrel
