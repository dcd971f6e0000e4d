#pragma once

#include "undo/command.h"
#include "undo/undomanager.h"

#include <QString>

// What the last command on the undo stack says it did; empty when none.
inline QString lastUndoText()
{
    const Command* c = UndoManager::Instance()->lastCommand();
    return c ? c->description() : QString();
}
