#pragma once

#include <QtGlobal>

namespace ZqDeviceLib {

// The player's table records as its link moves them: fixed-size blocks whose
// fields belong to the controller model, copied byte for byte and never looked
// into here.

// One trigger slot of TRIGGER.OS3.
struct engine_state
{
    quint8 bytes[64];
};

// One alarm of the older alarm file ALARM.OS3.
struct engine_alarm
{
    quint8 bytes[12];
};

// One alarm of ALARMEX.OS3, and one daylight-saving rule of DSTEX.OS3.
struct engine_alarmEx
{
    quint8 bytes[18];
};

// The header of a rendered show file.
struct show_hdr
{
    quint8 bytes[60];
};

static_assert(sizeof(engine_state) == 64, "a trigger record is 64 bytes");
static_assert(sizeof(engine_alarm) == 12, "an alarm record is 12 bytes");
static_assert(sizeof(engine_alarmEx) == 18, "an extended alarm record is 18 bytes");
static_assert(sizeof(show_hdr) == 60, "a show header is 60 bytes");

} // namespace ZqDeviceLib
