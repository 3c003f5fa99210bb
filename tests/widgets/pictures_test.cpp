/*
 * Draws the program's built-in pictures and checks their number, their sizes and that they are not
 * blank. The picture lists come from factory functions, which a table of rows passes to one shared
 * test; the other tests draw icons to compare tray states and animation frames with each other.
 */
#include "resources/pictures.h"
#include "support/widget_test_main.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QtTest>

using namespace ostrel;

namespace {

using TListFactory = TImageList* (*)(QObject*);

// Pixels with any coverage: a picture whose SVG failed to load renders none.
int Painted(const QPixmap& pixmap) {
    // In this format the alpha read from a pixel is its coverage as it stands.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int painted = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            painted += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    return painted;
}

// Bringing both pictures to one size and format lets the tests compare them pixel by pixel.
QImage Image16(const QIcon& icon) {
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Both sizes present, each the size it claims, and drawn.
void VerifyListIcon(const QIcon& icon, const char* what) {
    // At least a tenth of the pixels must be painted: 25 of 256 at size 16, and 102 of 1024 at
    // size 32.
    QCOMPARE(icon.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}}));
    for (int size : {16, 32}) {
        const QPixmap pixmap = icon.pixmap(size, size);
        QCOMPARE(pixmap.size(), QSize(size, size));
        QVERIFY2(Painted(pixmap) >= size * size / 10, what);
    }
}

} // namespace

// Qt Test stores column values as QVariant, so the function pointer type has to be known as a
// metatype, declared outside any namespace.
Q_DECLARE_METATYPE(TListFactory)

class TPicturesTest : public QObject {
    Q_OBJECT

private slots:
    void ListsHoldTheirPictures_data() {
        QTest::addColumn<TListFactory>("factory");
        QTest::addColumn<int>("count");
        // The factory is given in the column's own type, because Qt Test checks the type of a
        // value against its column.
        QTest::newRow("bar and menu") << TListFactory(&BarMenuImages) << 13;
        QTest::newRow("tray states and marks") << TListFactory(&StateTrayImages) << 6;
        QTest::newRow("tray animation") << TListFactory(&AnimatedTrayImages) << 11;
        QTest::newRow("settings tabs") << TListFactory(&SetupTabImages) << 3;
    }

    void ListsHoldTheirPictures() {
        QFETCH(TListFactory, factory);
        QFETCH(int, count);
        QObject owner;
        const TImageList* list = factory(&owner);
        // The list belongs to the owner and is deleted with it, so the test does not delete it.
        QCOMPARE(list->parent(), &owner);
        QCOMPARE(list->Count(), count);
        QCOMPARE(QSize(list->Width(), list->Height()), QSize(16, 16));
        for (int i = 0; i < count; ++i) {
            const QByteArray what = "picture " + QByteArray::number(i);
            VerifyListIcon(list->Icon(i), what.constData());
            QCOMPARE(list->Pixmap(i).size(), QSize(16, 16));
        }
    }

    void ButtonImagesAreDrawn() {
        VerifyListIcon(FolderButtonImage(), "folder");
        VerifyListIcon(ApplyButtonImage(), "apply");
    }

    void TrayStatesShareTheCableAndDifferInTheBadge() {
        QObject owner;
        const TImageList* states = StateTrayImages(&owner);
        const QRect connector(0, 0, 6, 6);
        // Every pair is compared once, 15 for the six pictures: the whole must differ, while the
        // top left 6 by 6 pixels must be the same.
        for (int a = 0; a < states->Count(); ++a) {
            for (int b = a + 1; b < states->Count(); ++b) {
                const QImage first = Image16(states->Icon(a));
                const QImage second = Image16(states->Icon(b));
                QVERIFY2(first != second, qPrintable(QStringLiteral("%1 and %2").arg(a).arg(b)));
                QCOMPARE(first.copy(connector), second.copy(connector));
            }
        }
    }

    void AnimationFramesChangeEveryStepOfTheLoop() {
        QObject owner;
        const TImageList* frames = AnimatedTrayImages(&owner);
        for (int i = 0; i < frames->Count(); ++i) {
            // The last frame is compared with the first, 10 with 0 for eleven frames, so the loop
            // has no still step where it starts over.
            const int next = (i + 1) % frames->Count();
            QVERIFY2(Image16(frames->Icon(i)) != Image16(frames->Icon(next)),
                     qPrintable(QStringLiteral("%1 and %2").arg(i).arg(next)));
        }
    }

    void ProgramIconHasEverySize() {
        const QIcon icon = ProgramIcon();
        QList<QSize> expected;
        for (int size : {16, 24, 32, 48, 64, 128, 256})
            expected.append(QSize(size, size));
        // The lists are compared in order, so the icon has to give its sizes from the smallest up,
        // with none missing or added.
        QCOMPARE(icon.availableSizes(), expected);
        for (const QSize& size : expected) {
            const QPixmap pixmap = icon.pixmap(size);
            QCOMPARE(pixmap.size(), size);
            QVERIFY(Painted(pixmap) >= size.width() * size.height() / 10);
        }
    }
};

OSTREL_WIDGET_TEST_MAIN(TPicturesTest)
#include "pictures_test.moc"
