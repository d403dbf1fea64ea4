/*
 * Drives the main window's map through a fixture-opened form: loading a picture from a file,
 * dragging a device marker, zoom, grayscale and offset, then reopening the form to check that all
 * of it comes back. One helper builds a gradient image that can be regenerated and compared pixel
 * by pixel. Another paints the map with blinking stopped, so a marker's centre pixel shows its
 * status colour. It also checks that a truncated picture is refused with a message that starts
 * with its path, leaving the stored map in place, and that status and the locate action act on a
 * single marker.
 */
#include "MainFormFixture.h"
#include "app/ui/TMainActions.h"
#include "app/ui/TMainMap.h"
#include "map/TDeviceManagerAdaptor.h"
#include "map/ui/TMap.h"
#include "registry/TDev.h"
#include "registry/TDeviceConfig.h"
#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QPainter>

using qmtest::ModalScript;

namespace {
// Builds a 900x700 gradient whose pixels depend only on position, so the same image can be rebuilt
// later for comparison. For example, pixel (300, 10) is qRgb(44, 10, 54), since 300 % 256 = 44 and
// 310 % 256 = 54.
QImage Landscape()
{
    QImage img(900, 700, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    return img;
}

// Returns the colour at the centre of the named device's marker as the map renders it. Blinking is
// stopped and the phase forced off first, so the result does not depend on when the timer last
// fired. If several devices share the alias, the last one in registry order is used.
QColor MarkerPixel(TMainForm& f, const QString& alias)
{
    TMap* map = f.Map();
    map->BlinkTimer().stop();
    map->SetBlinkPhase(false);
    TDev* dev = nullptr;
    for (int i = 0; i < f.Registry()->Count(); ++i)
        if (f.Registry()->Devices(i)->Config()->Alias() == alias)
            dev = f.Registry()->Devices(i);
    TMapItem* item = f.MainMap()->Adaptor()->ItemOf(dev);
    // The image has the widget's size, so marker rectangles from the model index straight into it.
    QImage shot(map->size(), QImage::Format_RGB32);
    QPainter p(&shot);
    map->Render(p);
    return shot.pixelColor(map->Model().MarkerRect(*item).center());
}
} // namespace

TEST_F(MainFormFixture, MapPicturePositionsAndViewSurviveARestart)
{
    const QString png = tmp.Dir() + QStringLiteral("/site.png");
    ASSERT_TRUE(Landscape().save(png, "PNG"));
    {
        auto f = Open();
        // Zoom stays disabled until a picture is loaded.
        EXPECT_FALSE(f->Actions()->Action(acZoomInMap)->isEnabled());
        f->Commands()->NewMapFromFile(png);
        ASSERT_EQ(f->Map()->Picture().size(), QSize(900, 700));
        EXPECT_TRUE(f->Actions()->Action(acZoomInMap)->isEnabled());
        // The PNG file ends up in the data module as BMP bytes, whose header starts with "BM".
        EXPECT_EQ(f->DataModule()->Map().left(2), QByteArray("BM"));

        // The markers of the devices, pushed onto the picture, aqua until connected.
        EXPECT_EQ(MarkerPixel(*f, QStringLiteral("Alpha")), QColor(0, 255, 255));

        // Drag Alpha (all three start at the corner; the first lies on top): one write when
        // the drag ends.
        TMap* map = f->Map();
        // Device 0 is Alpha, whose marker is on top at the shared corner, so a press at its centre
        // grabs it rather than another.
        TDev* alpha = f->Registry()->Devices(0);
        TMapItem* item = f->MainMap()->Adaptor()->ItemOf(alpha);
        // This snapshot of the stored config lets the test show that the moves below write
        // nothing.
        const QByteArray before = f->DataModule()->ReadAllDevices()[0].Config;
        const QPoint from = map->Model().MarkerRect(*item).center();
        auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
            // The event's button is always left; buttons carries what is held, which is why the
            // release passes NoButton.
            QMouseEvent e(type, QPointF(at), map->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(map, &e);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        send(QEvent::MouseMove, {120, 90}, Qt::LeftButton);
        send(QEvent::MouseMove, {150, 80}, Qt::LeftButton);
        EXPECT_EQ(f->DataModule()->ReadAllDevices()[0].Config, before) << "nothing written while moving";
        send(QEvent::MouseButtonRelease, {150, 80}, Qt::NoButton);
        // The marker ends where the release happened, and the stored config now matches the
        // in-memory one.
        EXPECT_EQ(alpha->Config()->MapX(), 150);
        EXPECT_EQ(alpha->Config()->MapY(), 80);
        EXPECT_EQ(f->DataModule()->ReadAllDevices()[0].Config, alpha->Config()->ToBytes());
        EXPECT_EQ(TDeviceTree::DeviceOf(f->Tree()->currentItem()), alpha) << "the tree follows the marker";

        // Zoom in once, switch to grayscale and shift the view; the reopened form must show zoom
        // 110, grayscale and offset 40.
        f->Actions()->Action(acZoomInMap)->trigger();
        f->Actions()->Action(acColorMap)->trigger();
        map->Model().SetOffsetX(40);
        f->close();
    }
    auto f = Open();
    ASSERT_EQ(f->Map()->Picture().size(), QSize(900, 700));
    const QImage back = f->Map()->Picture();
    const QImage original = Landscape();
    bool same = true;
    // Samples every fifth column of every seventh row instead of all 630000 pixels, stopping at
    // the first mismatch.
    for (int y = 0; y < 700 && same; y += 7)
        for (int x = 0; x < 900 && same; x += 5)
            same = back.pixel(x, y) == original.pixel(x, y);
    EXPECT_TRUE(same) << "the same pixels come back";
    EXPECT_EQ(f->Map()->Model().Zoom(), 110);
    EXPECT_TRUE(f->Map()->Model().Grayscale());
    EXPECT_EQ(f->Map()->Model().OffsetX(), 40);
    TMapItem* alpha = f->MainMap()->Adaptor()->Item(0);
    EXPECT_EQ(QPoint(alpha->X(), alpha->Y()), QPoint(150, 80));
    // With grayscale on, the toggle's text offers the way back.
    EXPECT_EQ(f->Actions()->Action(acColorMap)->text(), QStringLiteral("Color Map"));
}

TEST_F(MainFormFixture, ABrokenPictureIsRefusedNamingTheFileAndTheMapStays)
{
    const QString good = tmp.Dir() + QStringLiteral("/good.png");
    ASSERT_TRUE(Landscape().save(good, "PNG"));
    QFile whole(good);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const QString cut = tmp.Dir() + QStringLiteral("/cut.png");
    QFile out(cut);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // Keeps only the first half of a valid PNG, so the file exists but cannot be decoded
    // completely.
    out.write(bytes.left(bytes.size() / 2));
    out.close();

    auto f = Open();
    f->Commands()->NewMapFromFile(good);
    const QByteArray stored = f->DataModule()->Map();
    ASSERT_FALSE(stored.isEmpty());

    QString message;
    // Answers the one expected message box: records its text, then presses OK.
    ModalScript script({[&](QWidget* w) {
        message = ModalScript::Text(w);
        ModalScript::Press(w, QMessageBox::Ok);
    }});
    f->Commands()->NewMapFromFile(cut);
    EXPECT_TRUE(message.startsWith(cut)) << message.toStdString();
    // The refused file must leave both the stored bytes and the shown picture as good.png left
    // them.
    EXPECT_EQ(f->DataModule()->Map(), stored);
    EXPECT_EQ(f->Map()->Picture().size(), QSize(900, 700));
}

TEST_F(MainFormFixture, ViewMapRequestAndStatusColourTheMarker)
{
    auto f = Open();
    TDev* charlie = f->Registry()->Devices(2);
    // Loads BMP bytes straight into the map, without going through the command or the data module.
    f->Map()->LoadPicture([] {
        QByteArray b;
        QBuffer buf(&b);
        buf.open(QIODevice::WriteOnly);
        Landscape().save(&buf, "BMP");
        return b;
    }());
    TMapItem* marker = f->MainMap()->Adaptor()->ItemOf(charlie);
    // Moving the marker to (300, 300) keeps the other markers off the sampled centre pixel.
    marker->SetX(300); // clear of the others
    marker->SetY(300);
    f->Registry()->DefaultStatusListener(charlie, stConnected);
    // A connected device draws green; a refused connection turns the same marker red.
    EXPECT_EQ(MarkerPixel(*f, QStringLiteral("Charlie")), QColor(0, 255, 0));
    f->Registry()->DefaultStatusListener(charlie, stConnectionRefused);
    EXPECT_EQ(MarkerPixel(*f, QStringLiteral("Charlie")), QColor(255, 0, 0));
    f->Tree()->SelectNode(Node(*f, QStringLiteral("Charlie")));
    // Locating acts on the device selected in the tree, and selects its marker on the map.
    f->Actions()->Action(acLocateDevice)->trigger();
    EXPECT_TRUE(f->MainMap()->Adaptor()->ItemOf(charlie)->Selected());
}
