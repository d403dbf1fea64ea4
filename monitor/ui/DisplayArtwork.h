#pragma once
#include <QImage>

// The glyph sheets of the front-panel display, drawn at start-up instead of shipped as
// pictures. Black backgrounds; lit glyphs in LED green, disabled looks in grey.

// 312 x 78: digits 0-9 and a blank digit (keys 0-10), 26 x 39 each at x = 28 x key, and the
// point (key 11, 6 wide) at x = 306; the lower row (y = 39) holds the same glyphs in grey.
QImage FrequencySheet();
// 25 x 64: the stereo rings, 25 x 16 at y = 16 x look (0 off, 1 on, 2 off grey, 3 on grey).
QImage StereoSheet();
// 30 x 80: the RDS badge, 30 x 20 at y = 0, 21, 41, 61 in the same four looks.
QImage RdsSheet();
