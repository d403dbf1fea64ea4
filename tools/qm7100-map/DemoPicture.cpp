#include "DemoPicture.h"
#include <cmath>

TMapCanvas DemoPicture()
{
    // Larger than the main window's map area at its minimum size, so there is something to pan.
    const int w = 1000, h = 680;
    TMapCanvas c(w, h, 0xDDEBC8); // pale land
    // Hills: a few darker patches.
    c.FillEllipse(180, 140, 130, 75, 0xC9DDB0);
    c.FillEllipse(800, 540, 150, 90, 0xC9DDB0);
    c.FillEllipse(640, 110, 90, 55, 0xB8D09C);
    c.FillEllipse(420, 600, 70, 40, 0xB8D09C);
    // Grid, as on a survey sheet.
    for (int x = 0; x < w; x += 100)
        c.FillRect(x, 0, 1, h, 0xC8D4BC);
    for (int y = 0; y < h; y += 100)
        c.FillRect(0, y, w, 1, 0xC8D4BC);
    // The lake and the river leaving it to the east.
    c.FillEllipse(250, 430, 105, 65, 0x7FB2E0);
    int px = 345, py = 430;
    for (int x = 345; x <= w; x += 4) {
        const int y = 430 - int(std::lround(90 * std::sin((x - 345) / 105.0))) - (x - 345) / 5;
        c.Line(px, py, x, y, 9, 0x7FB2E0);
        px = x;
        py = y;
    }
    // Roads.
    c.Line(0, 250, w, 320, 6, 0xA0A0A0);
    c.Line(500, 0, 580, h, 6, 0xA0A0A0);
    c.Line(90, h, 505, 280, 4, 0xB8B8B8);
    c.Line(580, 660, w, 470, 4, 0xB8B8B8);
    // Towns.
    const int towns[][2] = {{510, 270}, {160, 240}, {870, 320}, {555, 520}, {600, 70}, {300, 600}};
    for (const auto& t : towns) {
        c.FillRect(t[0] - 12, t[1] - 9, 24, 18, 0xC08060);
        c.FillRect(t[0] - 7, t[1] - 5, 14, 10, 0x905030);
    }
    // A border.
    c.FillRect(0, 0, w, 3, 0x606060);
    c.FillRect(0, h - 3, w, 3, 0x606060);
    c.FillRect(0, 0, 3, h, 0x606060);
    c.FillRect(w - 3, 0, 3, h, 0x606060);
    return c;
}
