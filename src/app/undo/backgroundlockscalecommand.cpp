/*
 * Sets the background's scale lock and remembers the state before it. execute() does not add the
 * command to the undo manager.
 */
#include "backgroundlockscalecommand.h"

#include "groups/background.h"

BackgroundLockScaleCommand::BackgroundLockScaleCommand(QObject* parent, Background* background, bool lock)
    : Command(parent, false), m_background(background), m_lock(lock)
{
}

bool BackgroundLockScaleCommand::execute()
{
    Q_ASSERT(m_background);
    // Undo returns to the state found, not to the opposite of m_lock: locking a locked background
    // undoes to locked.
    m_oldLock = m_background->isScaleLocked();
    setDescription(tr("Lock Width/Height Scale"));
    m_background->setScaleLocked(m_lock);
    return true;
}

void BackgroundLockScaleCommand::undo()
{
    if (m_background)
        m_background->setScaleLocked(m_oldLock);
}

void BackgroundLockScaleCommand::redo()
{
    if (m_background)
        m_background->setScaleLocked(m_lock);
}
