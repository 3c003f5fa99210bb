// Renders every picture of the program into one PNG, at actual size on a light and a dark
// ground and magnified without smoothing, to judge the drawings pixel by pixel.
// Usage: picture_sheet [output.png] [section title] [magnification]
#include "resources/pictures.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <array>
#include <vector>

namespace {

// Names and Icons run in parallel by index. Names may be the shorter one, because labels are read
// with value(), which gives an empty string past the end.
struct TSection {
    QString Title;
    QStringList Names;
    std::vector<QIcon> Icons;
};

// Sizes of one picture's cell on the sheet for a magnification.
struct TLayout {
    int Zoom;
    int Columns;
    // The first 24 + 40 holds the two actual-size columns with their gaps (16 + 8 and 32 + 8), the
    // last 24 the gaps after the magnified pair. Zoom 4 gives 64 + 192 + 24 = 280. DrawCell
    // advances by the same steps, so change both together.
    int CellWidth() const { return 24 + 40 + (16 + 32) * Zoom + 24; }
    // The label takes 16 pixels and the actual-size column 68 (32 + 4 + 32), so 72 is the floor
    // while the magnified picture is smaller. Zoom 2 gives 16 + 72 + 12 = 100, zoom 4 gives 16 +
    // 128 + 12 = 156.
    int CellHeight() const { return 16 + std::max(32 * Zoom, 72) + 12; }
    // Rounds up so that a partly filled last row counts: 13 icons in 4 columns give (13 + 3) / 4 =
    // 4. An empty section takes no rows.
    int Rows(const TSection& section) const {
        return (int(section.Icons.size()) + Columns - 1) / Columns;
    }
};

constexpr int Margin = 12;
constexpr int TitleHeight = 24;
constexpr std::array<int, 7> ProgramSizes = {16, 24, 32, 48, 64, 128, 256};
// A light and a dark panel, as desktops draw under tray icons and tool bars.
constexpr QRgb Light = 0xfff2f2f2;
constexpr QRgb Dark = 0xff303338;

TSection FromList(const QString& title, const QStringList& names, const ostrel::TImageList& list) {
    TSection section{title, names, {}};
    for (int i = 0; i < list.Count(); ++i)
        section.Icons.push_back(list.Icon(i));
    return section;
}

// Odd rows start one square further right, which makes the pattern alternate; clipping to the area
// keeps the last squares from spilling into the neighbouring drawing.
void Checkers(QPainter& painter, const QRect& area, int square) {
    painter.fillRect(area, Qt::white);
    for (int y = area.top(), row = 0; y <= area.bottom(); y += square, ++row)
        for (int x = area.left() + row % 2 * square; x <= area.right(); x += 2 * square)
            painter.fillRect(QRect(x, y, square, square).intersected(area), QColor(0xe4e6e9));
}

void DrawCell(QPainter& painter, const TLayout& layout, QPoint at, const QString& label,
              const QIcon& icon) {
    painter.drawText(QRect(at, QSize(layout.CellWidth(), 16)), Qt::AlignLeft, label);
    int x = at.x();
    const int y = at.y() + 16;
    // Each size stands on the light ground with the dark one 4 pixels below it. The next loop
    // carries on from the x reached here.
    for (int size : {16, 32}) {
        painter.fillRect(QRect(x, y, size, size), QColor(Light));
        painter.drawPixmap(x, y, icon.pixmap(size, size));
        painter.fillRect(QRect(x, y + size + 4, size, size), QColor(Dark));
        painter.drawPixmap(x, y + size + 4, icon.pixmap(size, size));
        x += size + 8;
    }
    for (int size : {16, 32}) {
        const QRect area(x, y, size * layout.Zoom, size * layout.Zoom);
        // One square covers 2 × 2 pixels of the picture at any zoom, so the pattern also serves as
        // a ruler.
        Checkers(painter, area, layout.Zoom * 2);
        painter.drawImage(area.topLeft(),
                          icon.pixmap(size, size)
                              .toImage()
                              .scaled(area.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
        x += area.width() + 8;
    }
}

// Takes a strip 256 pixels high and as wide as programWidth in main; a size added to ProgramSizes
// widens both, a change to the gaps or the dark copy must be made in both.
void DrawProgramIcon(QPainter& painter, QPoint at, const QIcon& icon) {
    int x = at.x();
    for (int size : ProgramSizes) {
        painter.fillRect(QRect(x, at.y(), size, size), QColor(Light));
        painter.drawPixmap(x, at.y(), icon.pixmap(size, size));
        x += size + 8;
    }
    painter.fillRect(QRect(x, at.y(), 256, 256), QColor(Dark));
    painter.drawPixmap(x, at.y(), icon.pixmap(256, 256));
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const QString output = arguments.value(1, QStringLiteral("/tmp/ostrel-pictures.png"));
    const QString only = arguments.value(2);
    // Text that is not a number converts to 0 and is raised to 1, so the division by zoom below
    // cannot fail.
    const int zoom = std::clamp(arguments.value(3, QStringLiteral("4")).toInt(), 1, 16);
    // Fewer columns as the zoom grows: 4 at zoom 4, 3 at zoom 5, 1 at zoom 16.
    const TLayout layout{zoom, std::max(1, 16 / zoom)};

    // Parent of the picture lists, which live until main returns; the sections hold their own
    // QIcon copies.
    QObject owner;
    std::vector<TSection> sections;
    sections.push_back(FromList("Tool bar and menu",
                                {"pause", "resume", "start", "stop", "save", "settings", "quit",
                                 "home page", "mail", "about", "restore", "minimise", "close"},
                                *ostrel::BarMenuImages(&owner)));
    sections.push_back(FromList("Tray states", {"paused", "resumed", "started", "stopped"},
                                *ostrel::StateTrayImages(&owner)));
    const ostrel::TImageList* frames = ostrel::AnimatedTrayImages(&owner);
    QStringList frameNames;
    for (int i = 0; i < frames->Count(); ++i)
        frameNames << QStringLiteral("frame");
    sections.push_back(FromList("Tray animation", frameNames, *frames));
    sections.push_back(
        FromList("Settings tabs", {"general", "port", "log"}, *ostrel::SetupTabImages(&owner)));
    sections.push_back(
        TSection{"Buttons",
                 {"folder", "apply", "program icon"},
                 {ostrel::FolderButtonImage(), ostrel::ApplyButtonImage(), ostrel::ProgramIcon()}});
    // Titles must match exactly. "Program icon" is no section and has its own flag, so asking for
    // it empties this vector.
    std::erase_if(sections, [&](const TSection& s) { return !only.isEmpty() && s.Title != only; });
    const bool program = only.isEmpty() || only == "Program icon";

    // The image is sized before anything is drawn, so these sums must follow the same steps as y
    // in the drawing loop below.
    int height = Margin;
    for (const TSection& section : sections)
        height += TitleHeight + layout.Rows(section) * layout.CellHeight();
    if (program)
        height += TitleHeight + 256 + Margin;
    int programWidth = 256 + 8;
    for (int size : ProgramSizes)
        programWidth += size + 8;
    // The icon strip needs 264 + 624 = 888 pixels, which decides the width at zoom 16, where the
    // single column is only 856 wide.
    const int width = 2 * Margin + std::max(layout.Columns * layout.CellWidth(), programWidth);

    QImage sheet(width, height, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    QFont bold = painter.font();
    bold.setBold(true);
    int y = Margin;
    for (const TSection& section : sections) {
        painter.setFont(bold);
        painter.drawText(Margin, y + 14, section.Title);
        painter.setFont(QFont());
        y += TitleHeight;
        for (int i = 0; i < int(section.Icons.size()); ++i) {
            const QPoint at(Margin + i % layout.Columns * layout.CellWidth(),
                            y + i / layout.Columns * layout.CellHeight());
            DrawCell(painter, layout, at,
                     QStringLiteral("%1 %2").arg(i).arg(section.Names.value(i)),
                     section.Icons[std::size_t(i)]);
        }
        y += layout.Rows(section) * layout.CellHeight();
    }
    if (program) {
        painter.setFont(bold);
        painter.drawText(Margin, y + 14, "Program icon");
        DrawProgramIcon(painter, QPoint(Margin, y + TitleHeight), ostrel::ProgramIcon());
    }
    // Painting ends before the image is written out; a failed save becomes exit code 1.
    painter.end();
    return sheet.save(output) ? 0 : 1;
}
