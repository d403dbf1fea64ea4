// Redraw time of the map while panning a 4000 x 3000 picture with 1000 named markers, against a
// plain QPainter::drawImage of the same view, both measured in the same run.
// Usage: QT_QPA_PLATFORM=offscreen bench_map [frames] [runs] [zoom]
#include "bench/common/Timing.h"
#include "map/TMapItemIterator.h"
#include "map/ui/TMap.h"
#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using bench::Clock;
using bench::Median;
using bench::Seconds;

// Fills each pixel from its own coordinates, so the picture has varied content without reading any
// file, then encodes it as BMP into memory for LoadPicture.
QByteArray Picture(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        // With Format_RGB32 each pixel is one 32-bit QRgb, so a scan line can be written as an
        // array of QRgb.
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = qRgb((x / 7) & 0xFF, (y / 5) & 0xFF, ((x ^ y) >> 3) & 0xFF);
    }
    QByteArray bmp;
    QBuffer b(&bmp);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "BMP");
    return bmp;
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform is chosen only when none is set, so the benchmark runs without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int frames = argc > 1 ? std::atoi(argv[1]) : 300;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    const int zoom = argc > 3 ? std::atoi(argv[3]) : 100;
    const QSize view(1000, 600);

    TMap map;
    map.resize(view);
    // Blinking is driven by hand in the timed loop through SetBlinkPhase, not by the timer.
    map.BlinkTimer().stop();
    if (!map.LoadPicture(Picture(4000, 3000))) {
        std::fprintf(stderr, "bench_map: the picture did not load\n");
        return 1;
    }
    auto items = std::make_unique<TMapItemIterator>();
    // A fixed seed gives the same marker positions on every run, so results can be compared
    // between runs.
    std::mt19937 rng(7);
    for (int i = 0; i < 1000; ++i) {
        auto item = std::make_unique<TNamedMapItem>();
        // X falls in 20..3979 and Y in 20..2979, which keeps every marker at least 20 pixels
        // inside the 4000 x 3000 picture.
        item->SetX(20 + int(rng() % 3960));
        item->SetY(20 + int(rng() % 2960));
        item->SetName(QStringLiteral("Receiver %1").arg(i + 1));
        item->SetShowName(true);
        // Two colours alternate: every third marker gets the first one, and the others get the
        // second.
        item->SetColor(i % 3 == 0 ? 0x0000FF00 : 0x00FFFF00);
        items->Add(std::move(item));
    }
    map.SetItems(std::move(items));
    map.SetZoom(zoom);
    // Offsets are set on the model directly, and the view size makes SourceRect match the 1000 x
    // 600 target.
    TMapModel& model = map.Model();
    model.SetViewSize(view);
    const QImage& picture = map.Picture();

    QImage target(view, QImage::Format_RGB32);
    // The same sequence of views for both: a diagonal pan that bounces off the edges.
    std::vector<QPoint> offsets;
    {
        // Direction flips only after a step has passed the bounds, so offsets can overshoot by one
        // step, for example 13 * 231 = 3003, or -13 on the way back.
        int x = 0, y = 0, dx = 13, dy = 9;
        for (int i = 0; i < frames; ++i) {
            offsets.emplace_back(x, y);
            x += dx;
            y += dy;
            if (x < 0 || x > 3000) dx = -dx;
            if (y < 0 || y > 2400) dy = -dy;
        }
    }
    std::vector<double> plain, mapDraw;
    int visible = 0;
    // Each run times the plain path and then the map path over the same offsets, so both see the
    // same views.
    for (int r = 0; r < runs; ++r) {
        auto t0 = Clock::now();
        for (const QPoint& o : offsets) {
            model.SetOffsetX(o.x());
            model.SetOffsetY(o.y());
            // A new painter each frame opens and closes the target once per frame, as a paint
            // event would.
            QPainter p(&target);
            // Clipping to the picture keeps drawImage inside the image when the pan overshoots its
            // range.
            const QRect source = model.SourceRect().intersected(picture.rect());
            // drawImage scales the source rect into the whole view rect.
            p.drawImage(QRect(QPoint(0, 0), view), picture, source);
        }
        auto t1 = Clock::now();
        // Each run gives one mean time per frame, in seconds.
        plain.push_back(Seconds(t0, t1) / frames);

        t0 = Clock::now();
        for (const QPoint& o : offsets) {
            model.SetOffsetX(o.x());
            model.SetOffsetY(o.y());
            // Toggling every frame draws both blink phases, as blinking markers would.
            map.SetBlinkPhase(!map.BlinkPhase());
            QPainter p(&target);
            map.Render(p);
        }
        t1 = Clock::now();
        mapDraw.push_back(Seconds(t0, t1) / frames);
    }
    // Counted after the loops, so this is the final offset of the pan; each intersecting marker
    // adds a bool, which counts as 1.
    for (int i = 0; i < model.Items()->Count(); ++i)
        visible += QRect(QPoint(0, 0), view).intersects(model.MarkerRect(*model.Items()->Item(i)));
    // The same pan without markers: how the frame splits between picture and markers.
    map.SetItems(std::make_unique<TMapItemIterator>());
    // Same offsets and runs as above, with an empty item list, so the difference from mapDraw is
    // the cost of the markers.
    std::vector<double> bare;
    for (int r = 0; r < runs; ++r) {
        const auto t0 = Clock::now();
        for (const QPoint& o : offsets) {
            model.SetOffsetX(o.x());
            model.SetOffsetY(o.y());
            QPainter p(&target);
            map.Render(p);
        }
        bare.push_back(Seconds(t0, Clock::now()) / frames);
    }
    // Medians over runs, converted to milliseconds per frame.
    const double a = Median(plain) * 1e3;
    const double b = Median(mapDraw) * 1e3;
    std::printf("map pan, picture 4000x3000, 1000 named markers (%d in the last view), view %dx%d, zoom %d%%, %d frames x %d runs\n",
                visible, view.width(), view.height(), zoom, frames, runs);
    std::printf("  plain drawImage of the view: %.3f ms/frame\n", a);
    std::printf("  map redraw (picture, markers, names, arrows, zoom text): %.3f ms/frame\n", b);
    std::printf("  map redraw without markers: %.3f ms/frame\n", Median(bare) * 1e3);
    // Map redraw time divided by plain drawImage time; 2x means the map takes twice as long per
    // frame.
    std::printf("  ratio: %.2fx (goal < 2x)\n", b / a);
    return 0;
}
