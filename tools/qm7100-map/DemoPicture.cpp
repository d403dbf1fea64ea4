#include "DemoPicture.h"
#include <cmath>

TMapCanvas DemoPicture()
{
    const int w = 640, h = 420;
    TMapCanvas c(w, h, 0xDDEBC8); // pale land
    // Hills: a few darker patches.
    c.FillEllipse(120, 90, 90, 50, 0xC9DDB0);
    c.FillEllipse(520, 330, 100, 60, 0xC9DDB0);
    c.FillEllipse(500, 80, 60, 35, 0xB8D09C);
    // Grid, as on a survey sheet.
    for (int x = 0; x < w; x += 80)
        c.FillRect(x, 0, 1, h, 0xC8D4BC);
    for (int y = 0; y < h; y += 80)
        c.FillRect(0, y, w, 1, 0xC8D4BC);
    // The lake and the river leaving it to the east.
    c.FillEllipse(170, 270, 70, 45, 0x7FB2E0);
    int px = 235, py = 270;
    for (int x = 235; x <= w; x += 4) {
        const int y = 270 - int(std::lround(60 * std::sin((x - 235) / 70.0))) - (x - 235) / 6;
        c.Line(px, py, x, y, 7, 0x7FB2E0);
        px = x;
        py = y;
    }
    // Roads.
    c.Line(0, 160, w, 200, 5, 0xA0A0A0);
    c.Line(330, 0, 380, h, 5, 0xA0A0A0);
    c.Line(60, h, 330, 175, 3, 0xB8B8B8);
    // Towns.
    const int towns[][2] = {{335, 170}, {110, 150}, {560, 205}, {365, 330}, {470, 60}};
    for (const auto& t : towns) {
        c.FillRect(t[0] - 9, t[1] - 7, 18, 14, 0xC08060);
        c.FillRect(t[0] - 5, t[1] - 4, 10, 8, 0x905030);
    }
    // A border.
    c.FillRect(0, 0, w, 2, 0x606060);
    c.FillRect(0, h - 2, w, 2, 0x606060);
    c.FillRect(0, 0, 2, h, 0x606060);
    c.FillRect(w - 2, 0, 2, h, 0x606060);
    return c;
}
