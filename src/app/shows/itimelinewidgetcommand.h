#pragma once

class MacroCommand;
class QObject;
class QString;

// The selection and palette commands the palette table builds on the
// timeline: each returns an unexecuted macro made with the given parent, or
// none when it cannot be built. Executing it records one undo step.
class ITimelineWidgetCommand
{
public:
    virtual ~ITimelineWidgetCommand() = default;

    // Empties the effect selection.
    virtual MacroCommand* createSelectNoEffectsCommand(QObject* parent) = 0;
    // Adds every effect playing that palette to the selection; the last one
    // becomes the editable effect.
    virtual MacroCommand* createSelectEffectsByPaletteUidCommand(QObject* parent, const QString& paletteUid) = 0;
    // Gives that palette to every selected effect that has a palette of
    // another uid; the macro may be empty.
    virtual MacroCommand* createSetPaletteUidForSelectedEffectsCommand(QObject* parent,
                                                                       const QString& paletteUid) = 0;
};
