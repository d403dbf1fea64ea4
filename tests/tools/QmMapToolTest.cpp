/*
 * Drives the qm7100-map tool as a child process against a registry built with qm7100-db, and tests
 * the bitmap writer and size reader that the map code provides. MapTool and DbTool each start a
 * binary beside the test executable and return its exit code, or -1 after a crash. Only DbTool
 * sends standard input.
 */
#include "map/TMapCanvas.h"
#include "registry/DatabaseSetup.h"
#include "registry/TDM.h"
#include "registry/TDeviceConfig.h"
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Captures standard error only when err is given; nothing is written to the tool's input.
int MapTool(const QStringList& args, QString* err = nullptr)
{
    QProcess p;
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/") + QStringLiteral("qm7100-map"), args);
    EXPECT_TRUE(p.waitForFinished(120000));
    if (err)
        *err = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

int DbTool(const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/qm7100-db"), args);
    p.write(input);
    // Closing input lets the tool read its password lines up to end of file.
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(120000));
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}
} // namespace

TEST(QmMapTool, DemoPictureIsStoredAndMarkersArePlaced)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    const QString bmp = d + QStringLiteral("/demo.bmp");
    ASSERT_EQ(DbTool({QStringLiteral("init"), d}), 0);
    ASSERT_EQ(DbTool({QStringLiteral("add-group"), QStringLiteral("North"), QStringLiteral("--dir"), d}), 0);
    // Both password lines are pw12: the device password, then the FTP password.
    ASSERT_EQ(DbTool({QStringLiteral("add-device"), QStringLiteral("--dir"), d, QStringLiteral("--group"), QStringLiteral("North"),
                      QStringLiteral("--alias"), QStringLiteral("Hill"), QStringLiteral("--serial"), QStringLiteral("DEMO0001"),
                      QStringLiteral("--ip"), QStringLiteral("127.0.0.1"), QStringLiteral("--data-port"), QStringLiteral("20011"),
                      QStringLiteral("--status-port"), QStringLiteral("20012"), QStringLiteral("--mode"), QStringLiteral("monitor"),
                      QStringLiteral("--ftp-user"), QStringLiteral("qm")},
                     "pw12\npw12\n"),
              0);

    ASSERT_EQ(MapTool({QStringLiteral("demo-picture"), bmp}), 0);
    QFile f(bmp);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray picture = f.readAll();
    // The generated demo picture is 1000 by 680 pixels.
    EXPECT_EQ(BmpSize(picture), QSize(1000, 680));
    ASSERT_EQ(MapTool({QStringLiteral("set-picture"), d, bmp}), 0);
    // Markers are found by alias and placed here at 470, 60, which the device record must hold
    // afterwards.
    ASSERT_EQ(MapTool({QStringLiteral("place"), d, QStringLiteral("Hill"), QStringLiteral("470"), QStringLiteral("60")}), 0);

    QString err;
    EXPECT_NE(MapTool({QStringLiteral("place"), d, QStringLiteral("Nowhere"), QStringLiteral("1"), QStringLiteral("2")}, &err), 0);
    EXPECT_TRUE(err.contains(QLatin1String("Nowhere")));
    QFile text(d + QStringLiteral("/note.bmp"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("hello");
    text.close();
    // A file named .bmp that holds plain text must be refused, with the file named in the error,
    // and the stored map must stay unchanged.
    EXPECT_NE(MapTool({QStringLiteral("set-picture"), d, text.fileName()}, &err), 0);
    EXPECT_TRUE(err.contains(text.fileName()));

    TDM dm(DatabaseSetup::ConfigDbFile(d));
    // The stored map still equals the demo picture that was set before the refused file.
    EXPECT_EQ(dm.Map(), picture) << "the refused file left the stored map alone";
    const auto devices = dm.ReadAllDevices();
    ASSERT_EQ(devices.size(), 1u);
    TDeviceConfig c;
    c.FromBytes(devices[0].Config);
    EXPECT_EQ(c.MapX(), 470);
    EXPECT_EQ(c.MapY(), 60);
}

TEST(MapCanvasTest, WritesABottomUpBitmapAndReadsItsSize)
{
    // A canvas of 3 by 2 pixels filled with 0x112233.
    TMapCanvas c(3, 2, 0x112233);
    c.SetPixel(0, 0, 0xFF0000);
    const QByteArray bmp = c.ToBmp();
    // Each row is 3 pixels of 3 bytes, 9 bytes padded to 12, after a 54-byte header.
    EXPECT_EQ(bmp.size(), 54 + 2 * 12); // rows padded to 4 bytes
    EXPECT_EQ(BmpSize(bmp), QSize(3, 2));
    // The top-left pixel is the first of the last row, blue-green-red.
    EXPECT_EQ(bmp.mid(54 + 12, 3), QByteArray("\x00\x00\xFF", 3));
    // The first stored row is the bottom one, still the fill colour, written as 33 22 11.
    EXPECT_EQ(bmp.mid(54, 3), QByteArray("\x33\x22\x11", 3));
    // Two signature bytes with no header, and data that does not start with the signature, both
    // give an empty size.
    EXPECT_TRUE(BmpSize("BM").isEmpty());
    EXPECT_TRUE(BmpSize("PNG not a bitmap at all......").isEmpty());
}
