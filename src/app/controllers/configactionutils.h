#pragma once

#include "enginestate.h"

#include <QDomElement>
#include <QString>

class QObject;

// What the trigger action kinds share: reading their attributes, writing
// their colours into player records and describing colours and times.
namespace ConfigActionUtils {

// Attribute readers. A missing attribute reads as its default text; text
// that does not fit the field gives 0, never a wrapped or clamped value.
// Unsigned 32-bit decimal.
quint32 readUInt32(const QDomElement& element, const QString& attribute, const QString& missing);
// Signed 16-bit decimal.
qint16 readInt16(const QDomElement& element, const QString& attribute, const QString& missing);
// Signed decimal of any size an int holds.
int readInt(const QDomElement& element, const QString& attribute, const QString& missing);
// A real number truncated toward zero, its low 32 bits kept (so -1 gives
// 4294967295). Non-finite values and those no 64-bit integer holds give 0.
quint32 readTruncatedUInt32(const QDomElement& element, const QString& attribute, const QString& missing);

// How a kind of action turns a colour reference into a player record
// colour: through the reference's QColor (fixed, fade and sparkle actions) or
// its ZqColor (sweep, streak).
enum class ColorConversion { ThroughQColor, ThroughZqColor };
engine_hsb hsbOfQColor(const QString& reference);
engine_hsb hsbOfZqColor(const QString& reference);
engine_hsb hsbOf(const QString& reference, ColorConversion conversion);
// A record colour as the colour text that reads it back, "#rrggbb": of the
// 8-bit colours nearest the one the record describes, the first that the
// conversion writes as the same record colour, so that a colour read from a
// table this program wrote is written back as it was read, also once the
// project was saved and opened again. The colour described itself where no
// colour near it does (a value this program never writes).
QString colorNameOfHsb(const engine_hsb& hsb, ColorConversion conversion);
// The comparison form is the colour as a player reproduces it ("#rrggbb"),
// so project slots and slots read back from a player agree; the display form
// is the library's name, or the colour's text where it has none.
QString colorText(const QString& reference, bool comparison, ColorConversion conversion);

// Player times are frames at 40 per second, shown as whole minutes and the
// seconds beyond them.
QString minutesText(quint32 frames);
QString secondsText(quint32 frames);

// The owner of a copy: the parent asked for, else the original's parent.
QObject* copyOwner(QObject* parent, const QObject* original);

} // namespace ConfigActionUtils
