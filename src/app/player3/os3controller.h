#pragma once

#include "controllers/controller.h"
#include "controllers/enginestate.h"

#include <QColor>

class ZqColor;

// The third-generation show player's controller. For now it holds the
// player's colour encoding and its number of trigger slots, which the
// trigger actions use when they write and read player records.
class Os3Controller : public Controller
{
    Q_OBJECT
public:
    // The player's colour of a colour: hue sector and fraction from the hue in
    // whole degrees and as a fraction of the turn, saturation and value in
    // whole percent. An achromatic colour gives sector 0, fraction -1530.
    static engine_hsb color2Hsb(const QColor& color);
    // The same from the colour's own HSV, its hue rounded to whole degrees.
    static engine_hsb color2Hsb(const ZqColor& color);
    // The colour the player shows for a record colour; -1530 in sector 0
    // makes an achromatic colour again.
    static QColor hsb2Color(const engine_hsb& hsb);
    // Trigger slots of a player, and so the highest trigger a show may jump to.
    static unsigned int maxNumShows();
};
