#pragma once

#include "zqcolor/zqcolor.h"

#include <QColor>
#include <QPixmap>
#include <QSize>

class QPainter;

namespace ZqColorPickerLib {

// Small colour swatches for drag images and icons: the colour over a
// transparency checkerboard inside a dark grey border, optionally marked as a
// white (a triangle in the top-right corner) or as an n-channel colour (two
// bars near the bottom-right corner). The preview swatches draw the two
// markers on swatches of their own size.
class ColorThumbnail
{
public:
    enum Indicator { WhiteIndicator = 0x1, NChannelIndicator = 0x2 };

    virtual ~ColorThumbnail();

    static void drawColorThumbnailOnPixmap(QPixmap& pixmap, const ZqColor& colour, int size, int indicators);
    static void drawColorThumbnailBackground(QPainter& painter, int size);
    static void drawColorThumbnailFill(QPainter& painter, const ZqColor& colour, int size);
    static void drawColorThumbnailWhiteIndicator(QPainter& painter, int markerSize, int size, int offset);
    static void drawColorThumbnailNChannelIndicator(QPainter& painter, QSize area, int offset, QSize bars,
                                                    const ZqColor& colour);
    // White bars on dark colours, grey on light ones, except white on light,
    // strongly saturated reds and blues.
    static QColor getNChannelIndicatorColor(const ZqColor& colour);
    static QColor getNChannelIndicatorHighIntensityColor(const ZqColor& colour);
    // A 13 x 13 swatch of the colour's screen colour with the markers its kind
    // calls for; fits ZqColorLibrary::ThumbnailGenerator.
    static QPixmap iconFromColor(const ZqColor& colour);

    static constexpr int ICON_SIZE = 13;
};

} // namespace ZqColorPickerLib
