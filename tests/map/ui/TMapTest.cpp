/*
 * Tests TMap's rendering and pointer handling, and TMapPicture's file import and refusal of
 * unusable pictures. Encoded saves an image to bytes, Quadrants paints a four-colour test picture
 * and BmpHeader forges a BMP that has a header but no pixels. The fixture sizes the map to 400x300
 * and stops blinking so renders repeat exactly. It gives the map an item list while keeping a raw
 * pointer for adding markers. Shot paints the whole map into an image through Render, so colours
 * can be checked pixel by pixel.
 */
#include "map/TMapItemIterator.h"
#include "map/ui/TMap.h"
#include "map/ui/TMapPicture.h"
#include "support/Ui.h"
#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
QByteArray Encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A picture with distinct quadrants, so a wrong offset or zoom shows.
QImage Quadrants(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 2, QColor(255, 0, 0));
    // Red is top-left, blue top-right, yellow bottom-left and green bottom-right. Using w - w / 2
    // and h - h / 2 fills odd sizes fully.
    p.fillRect(w / 2, 0, w - w / 2, h / 2, QColor(0, 0, 255));
    p.fillRect(0, h / 2, w / 2, h - h / 2, QColor(255, 255, 0));
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, QColor(0, 128, 0));
    return img;
}

// A BMP header announcing a size, with no pixels behind it.
QByteArray BmpHeader(int32_t w, int32_t h)
{
    QByteArray b(54, '\0');
    // Writes v little-endian as BMP requires; 54 becomes the bytes 0x36, 0, 0, 0.
    auto put32 = [&](int at, int32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    // File size 54 and pixel-data offset 54 claim that the pixels start right where the file ends.
    put32(2, 54);
    put32(10, 54);
    // A 40-byte info header, then width, height, one plane and 24 bits per pixel.
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    b[26] = 1;
    b[28] = 24;
    return b;
}

class MapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        map.resize(400, 300);
        // With the timer stopped and the phase fixed off, markers are drawn in their own colour on
        // every shot.
        map.BlinkTimer().stop();
        map.SetBlinkPhase(false);
        auto items = std::make_unique<TMapItemIterator>();
        // The map takes ownership; list stays usable as long as the map keeps the iterator.
        list = items.get();
        map.SetItems(std::move(items));
    }
    TNamedMapItem* Add(int x, int y, uint32_t color, bool locked = false)
    {
        auto item = std::make_unique<TNamedMapItem>();
        item->SetX(x);
        item->SetY(y);
        item->SetColor(color);
        item->SetLocked(locked);
        TNamedMapItem* raw = item.get();
        // The returned pointer stays owned by the list.
        list->Add(std::move(item));
        return raw;
    }
    QImage Shot()
    {
        QImage img(map.size(), QImage::Format_RGB32);
        QPainter p(&img);
        map.Render(p);
        return img;
    }
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        // EXPECT rather than ASSERT, since gtest's ASSERT macros need a function returning void.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    TMap map;
    TMapItemIterator* list = nullptr;
    QTemporaryDir dir;
};
} // namespace

TEST_F(MapTest, MarkersShowTheirColourOverThePictureInColourAndGray)
{
    // An 800x600 picture in a 400x300 view shows at one to one from the origin: view (200, 200) is
    // still in the red quadrant.
    ASSERT_TRUE(map.LoadPicture(Encoded(Quadrants(800, 600), "BMP")));
    Add(100, 100, 0x0000FF00);                  // green, on the red quadrant
    TNamedMapItem* locked = Add(300, 100, 0x00FF0000, true); // blue, locked
    QImage shot = Shot();
    // Colours hold red in the low byte, so 0x0000FF00 draws green and 0x00FF0000 draws blue.
    EXPECT_EQ(shot.pixelColor(100, 100), QColor(0, 255, 0));
    EXPECT_EQ(shot.pixelColor(300, 100), QColor(0, 0, 255));
    // The square of the marker at 100 starts at 90: a black frame pixel, then a white ring.
    EXPECT_EQ(shot.pixelColor(91, 91), QColor(Qt::white)) << "the square's white ring";
    EXPECT_EQ(shot.pixelColor(90, 90), QColor(Qt::black)) << "its black frame";
    EXPECT_EQ(shot.pixelColor(290 + 2, 90 + 1), QColor(255, 255, 0)) << "the key glyph of a locked marker";
    EXPECT_EQ(shot.pixelColor(290, 90 + 8), QColor(255, 0, 0));
    EXPECT_EQ(shot.pixelColor(200, 200), QColor(255, 0, 0)) << "the picture";
    EXPECT_EQ(shot.pixelColor(0, 0), QColor(Qt::black)) << "the view's frame";

    // Grayscale changes only the picture; markers keep their colours.
    map.SetGrayscale(true);
    shot = Shot();
    EXPECT_EQ(shot.pixelColor(200, 200), QColor(78, 78, 78)) << "red in gray";
    EXPECT_EQ(shot.pixelColor(100, 100), QColor(0, 255, 0)) << "markers keep their colour";

    map.SetBlinkPhase(true);
    // The blink phase turns the marker square white.
    EXPECT_EQ(Shot().pixelColor(100, 100), QColor(Qt::white)) << "the blink phase";

    map.SetGrayscale(false);
    map.SetBlinkPhase(false);
    // At zoom 200 with offset 300, view x = (picture x - 300) * 2. The marker at picture 300 sits
    // at view x 0, and view x 250 maps back to picture x 300 + 125 = 425.
    map.SetZoom(200);
    map.Model().SetOffsetX(300); // picture x 300 at the left: the marker at 300 sits at view 0
    shot = Shot();
    EXPECT_EQ(shot.pixelColor(4, 200), QColor(0, 0, 255)) << "marker at (300 - 300) * 2, 100 * 2";
    EXPECT_EQ(shot.pixelColor(250, 150), QColor(0, 0, 255)) << "picture x 425 is in the blue quadrant";
    (void)locked;
}

TEST_F(MapTest, NamesAndSelectionAreDrawnBesideTheSquare)
{
    ASSERT_TRUE(map.LoadPicture(Encoded(Quadrants(800, 600), "BMP")));
    TNamedMapItem* item = Add(100, 100, 0x0000FF00);
    item->SetName(QStringLiteral("Alpha"));
    item->SetShowName(true);
    QImage shot = Shot();
    // The name box begins 26 pixels right and down from the square's corner.
    EXPECT_EQ(shot.pixelColor(90 + 26, 90 + 26), QColor(0xFF, 0xFF, 0x99)) << "light yellow name box";
    map.Select(item);
    shot = Shot();
    EXPECT_EQ(shot.pixelColor(90 + 26, 90 + 26), QColor(0x99, 0xFF, 0xFF)) << "light cyan when selected";
    EXPECT_EQ(shot.pixelColor(90, 95), QColor(255, 0, 0)) << "red frame when selected";
    // Hit testing covers only the square, not the name text beside it.
    EXPECT_EQ(map.Model().ItemAt(90 + 26, 90 + 26), nullptr) << "the name box is not a hit area";

    // The map's reused pieces of a marker make the same pixels as drawing it afresh.
    for (const bool locked : {false, true}) {
        item->SetLocked(locked);
        shot = Shot();
        QImage fresh = shot.copy();
        {
            QPainter p(&fresh);
            // The view size must be set before MarkerRect so the rectangle matches the rendered
            // view.
            map.Model().SetViewSize(map.size());
            const QImage& picture = map.Picture();
            p.drawImage(QPoint(0, 0), picture, QRect(QPoint(0, 0), map.size()));
            p.translate(map.Model().MarkerRect(*item).topLeft());
            p.setFont(map.font());
            TMap::DrawNamedItem(p, *item, false, QFontMetrics(map.font()));
        }
        // This region covers the square and the name box of the marker at 100, 100.
        const QRect marker(90, 90, 100, 60);
        EXPECT_EQ(shot.copy(marker), fresh.copy(marker)) << "locked " << locked;
    }
}

TEST_F(MapTest, EmptyMapSaysSoAndStillShowsMarkers)
{
    // Empty bytes are accepted and leave the map with no picture rather than failing.
    ASSERT_TRUE(map.LoadPicture(QByteArray()));
    Add(50, 50, 0x0000FF00);
    const QImage shot = Shot();
    EXPECT_EQ(shot.pixelColor(50, 50), QColor(0, 255, 0));
    // Counting red pixels in a 160x60 centre area detects the drawn text without depending on the
    // font.
    int red = 0;
    for (int y = 120; y < 180; ++y)
        for (int x = 120; x < 280; ++x)
            red += shot.pixelColor(x, y) == QColor(255, 0, 0);
    EXPECT_GT(red, 20) << "\"No Map Image\" in red in the middle";
}

TEST_F(MapTest, PointerPansDragsAndHovers)
{
    // A 1600x1200 picture is larger than the view, so there is room to pan.
    ASSERT_TRUE(map.LoadPicture(Encoded(Quadrants(1600, 1200), "BMP")));
    map.AllowDrag = true;
    TNamedMapItem* item = Add(100, 100, 0x0000FF00);
    int enters = 0, leaves = 0, releases = 0;
    QObject::connect(&map, &TMap::ItemEnter, [&](TMapItem* i, QPoint) { enters += i == item; });
    QObject::connect(&map, &TMap::ItemLeave, [&](TMapItem*, QPoint) { ++leaves; });
    QObject::connect(&map, &TMap::ItemRelease, [&](TMapItem* i, QPoint) { releases += i == item; });
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        // Press and release carry the left button as the event's button; moves carry none, with
        // the held state in buttons.
        QMouseEvent e(type, QPointF(at), map.mapToGlobal(QPointF(at)), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&map, &e);
    };

    send(QEvent::MouseMove, {100, 100}, Qt::NoButton);
    // Both moves stay inside the same square, so only the first one raises ItemEnter.
    send(QEvent::MouseMove, {102, 101}, Qt::NoButton);
    EXPECT_EQ(enters, 1) << "one enter while the pointer stays on the marker";
    send(QEvent::MouseMove, {200, 200}, Qt::NoButton);
    EXPECT_EQ(leaves, 1);

    send(QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton);
    send(QEvent::MouseMove, {150, 120}, Qt::LeftButton);
    // Dragging far outside the view clamps the drop 20 picture pixels inside the edges: x -50
    // becomes 20, and y 5000 becomes 1200 - 20.
    send(QEvent::MouseMove, {-50, 5000}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {-50, 5000}, Qt::NoButton);
    EXPECT_EQ(QPoint(item->X(), item->Y()), QPoint(20, 1180)) << "dropped at the picture's edge, not outside";
    EXPECT_EQ(releases, 1) << "one release per completed drag";
    EXPECT_TRUE(item->Selected());

    // Pressing where no marker is pans instead. Moving the pointer 100 left and 50 up at zoom 100
    // raises the offset by (100, 50).
    send(QEvent::MouseButtonPress, {300, 200}, Qt::LeftButton);
    send(QEvent::MouseMove, {200, 150}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {200, 150}, Qt::NoButton);
    EXPECT_EQ(QPoint(map.Model().OffsetX(), map.Model().OffsetY()), QPoint(100, 50)) << "panned";
    EXPECT_EQ(releases, 1) << "panning releases no marker";
}

TEST(MapPictureTest, NewMapStoresABitmapWhateverTheFile)
{
    QTemporaryDir dir;
    const QImage source = Quadrants(64, 48);
    // Whatever the source format, the stored stream is a bitmap starting with "BM" that decodes to
    // the same size. Pixels are compared only for the lossless formats.
    for (const char* format : {"PNG", "BMP", "JPG"}) {
        const QString path = dir.filePath(QStringLiteral("map.") + QString::fromLatin1(format).toLower());
        ASSERT_TRUE(source.save(path, format));
        QString why;
        const QByteArray stream = TMapPicture::StreamFromFile(path, &why);
        ASSERT_FALSE(stream.isEmpty()) << format << " " << why.toStdString();
        EXPECT_EQ(stream.left(2), QByteArray("BM")) << format;
        const QImage back = TMapPicture::Decode(stream, &why);
        ASSERT_EQ(back.size(), source.size()) << format;
        if (QByteArray(format) != "JPG") {
            EXPECT_EQ(back.pixel(10, 10), source.pixel(10, 10)) << format;
        }
    }
}

TEST(MapPictureTest, UnusablePicturesAreRefusedWithAReason)
{
    QTemporaryDir dir;
    auto write = [&](const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    };
    const QImage big = Quadrants(300, 200);
    const QByteArray png = Encoded(big, "PNG");
    const QByteArray bmp = Encoded(big, "BMP");
    const QByteArray jpg = Encoded(big, "JPG");
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty.bmp", BmpHeader(0, 0)},
        {"huge.bmp", BmpHeader(20000, 20000)},
        {"wide.bmp", BmpHeader(30000, 10)},
        {"cut.png", png.left(png.size() / 2)},
        {"cut.bmp", bmp.left(bmp.size() / 2)},
        {"cut.jpg", jpg.left(jpg.size() / 2)},
        {"text.png", QByteArray("not a picture at all")},
        {"nothing.png", QByteArray()},
    };
    for (const auto& c : cases) {
        QString why;
        EXPECT_TRUE(TMapPicture::StreamFromFile(write(c.name, c.bytes), &why).isEmpty()) << c.name;
        EXPECT_FALSE(why.isEmpty()) << c.name;
    }
    QString why;
    // A missing file is refused the same way.
    EXPECT_TRUE(TMapPicture::StreamFromFile(dir.filePath(QStringLiteral("missing.png")), &why).isEmpty());
    EXPECT_FALSE(why.isEmpty());
}

TEST_F(MapTest, AStoredStreamThatIsNoBitmapLeavesTheMapEmpty)
{
    ASSERT_TRUE(map.LoadPicture(Encoded(Quadrants(80, 60), "BMP")));
    QString why;
    // A failed load after a good one leaves the map empty instead of keeping the old picture.
    EXPECT_FALSE(map.LoadPicture(QByteArray("BM not really"), &why));
    EXPECT_TRUE(map.IsEmpty());
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(map.LoadPicture(BmpHeader(20000, 20000), &why)) << "a huge stored picture is not decoded either";
}
