/*
 * Turns a position into a HueLock state, sets it on the fixture and keeps old and new state for
 * undo and redo. It can run alone or as a silent part of SetFixtureIOModeIDCommand.
 */
#include "setfixturehuelockenabledcommand.h"

#include "project/fixture.h"
#include "zqcolor/iomodefactory.h"

SetFixtureHueLockEnabledCommand::SetFixtureHueLockEnabledCommand(QObject* parent, Fixture* fixture, int index,
                                                                 bool push)
    : MakeAllShowsDirtyCommand(parent), m_fixture(fixture), m_index(index)
{
    // With push false the command stays off the undo stack, so the owner must call undo() and
    // redo() itself.
    setAddToUndoManager(push);
}

bool SetFixtureHueLockEnabledCommand::execute()
{
    const QList<ColorUtils::HueLockMode> states = IOModeFactory::instance()->availableHueLockEnabled(
        static_cast<ColorUtils::IOModeID>(m_fixture->ioMode()));
    // Checked before anything is changed: with two states, positions 0 and 1 pass and 2 is
    // refused.
    if (m_index < 0 || m_index >= states.size()) {
        setLastError(tr("HueLock state %1 is not allowed in this IO mode").arg(m_index));
        return false;
    }
    m_old = m_fixture->huelockEnabled();
    m_new = states.at(m_index);
    m_fixture->setHueLockEnabled(m_new);
    setDescription(tr("Set HueLock State"));
    addToUndoManager();
    return MakeAllShowsDirtyCommand::execute();
}

void SetFixtureHueLockEnabledCommand::undo()
{
    m_fixture->setHueLockEnabled(m_old);
    MakeAllShowsDirtyCommand::undo();
}

void SetFixtureHueLockEnabledCommand::redo()
{
    m_fixture->setHueLockEnabled(m_new);
    MakeAllShowsDirtyCommand::redo();
}
