#pragma once

#include <QIcon>
#include <QObject>
#include <QPixmap>

#include <vector>

namespace ostrel {

// A numbered list of pictures of one size, as toolbars, menus and the tray take them.
class TImageList : public QObject {
public:
    explicit TImageList(int width = 16, int height = 16, QObject* parent = nullptr)
        : QObject(parent), FWidth(width), FHeight(height) {}

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int Count() const { return int(FImages.size()); }
    void Add(const QIcon& image) { FImages.push_back(image); }
    void Clear() { FImages.clear(); }

    // A null icon for an index with no picture.
    QIcon Icon(int index) const {
        return index >= 0 && index < Count() ? FImages[std::size_t(index)] : QIcon();
    }
    QPixmap Pixmap(int index) const { return Icon(index).pixmap(FWidth, FHeight); }

private:
    int FWidth;
    int FHeight;
    std::vector<QIcon> FImages;
};

} // namespace ostrel
