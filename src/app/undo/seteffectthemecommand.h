#pragma once

#include "undo/macrocommand.h"

// The base of the commands that apply one of an effect's preset themes: the
// palette and fade commands made inside it keep the theme it sets.
class SetEffectThemeCommand : public MacroCommand
{
    Q_OBJECT
public:
    explicit SetEffectThemeCommand(QObject* parent) : MacroCommand(parent, true) {}
};
