#pragma once

#include "command.h"

#include <QPointer>

class Background;

// Locks or unlocks the background's aspect ratio. Never pushed by itself:
// the toggle is no undo step and no change of the project; its undo and
// redo serve only inside a macro.
class BackgroundLockScaleCommand : public Command
{
    Q_OBJECT
public:
    BackgroundLockScaleCommand(QObject* parent, Background* background, bool lock);
    bool execute() override;
    void undo() override;
    void redo() override;

private:
    QPointer<Background> m_background;
    bool m_oldLock = false;
    bool m_lock;
};
