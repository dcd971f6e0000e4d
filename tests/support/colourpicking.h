#pragma once

#include "zqcolor/zqcolor.h"
#include "zqcolorpicker/colorscreenrepresentation.h"

#include <QSignalSpy>

// The colour the last emission a spy recorded carried first.
inline ZqColor emitted(const QSignalSpy& spy) { return spy.last().at(0).value<ZqColor>(); }

// How the pickers show colours on this screen.
inline ZqColorPickerLib::ColorScreenRepresentation* screen()
{
    return ZqColorPickerLib::ColorScreenRepresentation::instance();
}
