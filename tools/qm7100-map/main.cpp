// qm7100-map: stores a map picture in the program's configuration database and places the
// devices' markers on it, as the program's New Map command and a marker drag do.
#include "DemoPicture.h"
#include "map/TMapCanvas.h"
#include "registry/DatabaseSetup.h"
#include "registry/FbError.h"
#include "registry/TDM.h"
#include "registry/TDev.h"
#include "registry/TDeviceConfig.h"
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>

namespace {

const char* kUsage =
    "Usage:\n"
    "  qm7100-map demo-picture OUT.bmp       draw the demo region's map into a BMP file\n"
    "  qm7100-map set-picture DIR FILE.bmp   store a BMP file as the map of DIR's program\n"
    "  qm7100-map place DIR ALIAS X Y        put the marker of the device ALIAS at (X, Y)\n"
    "DIR is the program's folder (holding conf/qm7100.FDB).\n";

// Pictures the program itself would refuse are refused here too.
constexpr int kMaxSide = 16384;
constexpr qint64 kMaxPixels = 25'000'000;

int Fail(const QString& text)
{
    QTextStream(stderr) << "qm7100-map: " << text << Qt::endl;
    return 1;
}

int SetPicture(const QString& dir, const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return Fail(file + QStringLiteral(": ") + in.errorString());
    const QByteArray bmp = in.readAll();
    const QSize size = BmpSize(bmp);
    if (size.isEmpty())
        return Fail(file + QStringLiteral(": not a Windows BMP picture"));
    if (size.width() > kMaxSide || size.height() > kMaxSide || qint64(size.width()) * size.height() > kMaxPixels)
        return Fail(file + QStringLiteral(": the picture is too large"));
    TDM dm(DatabaseSetup::ConfigDbFile(dir));
    if (!dm.VersionAccepted())
        return Fail(QStringLiteral("incompatible database in ") + dir);
    dm.Map() = bmp; // stored when the module closes
    return 0;
}

int Place(const QString& dir, const QString& alias, int x, int y)
{
    TDM dm(DatabaseSetup::ConfigDbFile(dir));
    if (!dm.VersionAccepted())
        return Fail(QStringLiteral("incompatible database in ") + dir);
    for (const TDeviceDescr& d : dm.ReadAllDevices()) {
        auto cfg = std::make_unique<TDeviceConfig>();
        cfg->FromBytes(d.Config);
        if (cfg->Alias() != alias)
            continue;
        cfg->SetMapX(x);
        cfg->SetMapY(y);
        TDev dev;
        dev.ID = d.ID;
        dev.SetConfig(std::move(cfg));
        dm.UpdateDevice(&dev);
        return 0;
    }
    return Fail(QStringLiteral("no device named ") + alias);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString command = args.value(0);
    try {
        if (command == QLatin1String("demo-picture") && args.size() == 2) {
            QFile out(args[1]);
            if (!out.open(QIODevice::WriteOnly) || out.write(DemoPicture().ToBmp()) < 0)
                return Fail(args[1] + QStringLiteral(": ") + out.errorString());
            return 0;
        }
        if (command == QLatin1String("set-picture") && args.size() == 3)
            return SetPicture(args[1], args[2]);
        if (command == QLatin1String("place") && args.size() == 5) {
            bool okX = false, okY = false;
            const int x = args[3].toInt(&okX);
            const int y = args[4].toInt(&okY);
            if (!okX || !okY || x < 0 || y < 0)
                return Fail(QStringLiteral("X and Y are picture pixels, 0 or more"));
            return Place(args[1], args[2], x, y);
        }
    } catch (const FbError& e) {
        return Fail(e.Message());
    }
    QTextStream(stderr) << kUsage;
    return 2;
}
