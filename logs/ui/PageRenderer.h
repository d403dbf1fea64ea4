#pragma once
// The one routine that draws a preview page, on the screen and on paper alike.
#include "logs/PrintLayout.h"
#include <QMarginsF>
#include <QRectF>

class QPainter;
struct TPreviewPage;

struct TPageDrawOptions {
    PrintLayout::TPageGeometry Page; // the printer's physical page
    QMarginsF MarginsMm;
    bool Monochrome = false;
    bool ShowMargins = false; // dashed outline of the margins
    bool PaperFrame = false;  // shadow, border and white paper (the screen)
    QRectF Target;            // painter coordinates the page is fitted into
    double ScreenDpi = 96;    // for pictures shown at their physical size
};

// Header on top (word-wrapped, centred, 10 pt at the printer's resolution), the legend at the
// bottom in colour output, the chart picture between them. A page without a picture gets an
// empty frame where the chart would be.
void DrawPage(QPainter& painter, const TPreviewPage& page, const TPageDrawOptions& options);
