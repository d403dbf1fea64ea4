#pragma once
// One printable page of the print preview: the chart drawn in colour and in monochrome, the
// header as edited and as given, the legend, and where the chart came from.
#include "logs/PrintHeader.h"
#include <QColor>
#include <QPicture>
#include <QSize>
#include <QString>
#include <vector>

struct TLegend {
    QColor Colour;
    QString Text;
};

struct TPreviewPage {
    QPicture ColourPicture;
    QPicture MonoPicture;
    QSize PictureSize; // the chart's size in screen pixels when it was drawn
    QString Header;
    QString DefaultHeader;
    std::vector<TLegend> Legend;
    // Scale the chart to fill the space left on the page, aspect kept.
    bool FitPicture = true;
    TPrintInfo Info;
};
