/*
 * Switches a fixture to another IO mode and, where needed, moves its HueLock state along with it.
 * The optional HueLock part runs inside this command, so both changes make one undo step. A
 * refused mode returns before anything is recorded.
 */
#include "setfixtureiomodeidcommand.h"

#include "project/fixture.h"
#include "setfixturehuelockenabledcommand.h"
#include "shell/prompts.h"
#include "zqcolor/iomodefactory.h"

SetFixtureIOModeIDCommand::SetFixtureIOModeIDCommand(QObject* parent, Fixture* fixture, int index)
    : MakeAllShowsDirtyCommand(parent), m_fixture(fixture), m_index(index)
{
}

bool SetFixtureIOModeIDCommand::execute()
{
    // The modes themselves are kept, not positions: the list they come from
    // belongs to a profile that may change before this command is undone.
    m_oldMode = m_fixture->ioMode();
    // A negative position means the first mode. One past the end is refused below, as is position
    // 0 when the list is empty.
    if (m_index < 0)
        m_index = 0;
    const QList<ColorUtils::IOModeID> modes =
        ColorUtils::ioModesForHuelockProfileID(m_fixture->huelockProfileID());
    if (m_index >= modes.size()) {
        setLastError(tr("IO mode %1 is not allowed for this fixture").arg(m_index));
        return false;
    }
    m_newMode = modes.at(m_index);
    if (!m_fixture->setIOModeID(m_newMode)) {
        PromptRequest request;
        request.icon = QMessageBox::Warning;
        request.title = tr("Set I/O Mode Error");
        request.text = tr("The specified I/O mode could not be set because the fixture would not be able to fit "
                          "inside its DMX universe.");
        request.buttons = QMessageBox::Ok;
        Prompts::instance()->messageBox(request);
        setLastError(request.text);
        return false;
    }
    // Asked only after the mode is set, because the allowed states depend on the mode the fixture
    // has now.
    const QList<ColorUtils::HueLockMode> states =
        IOModeFactory::instance()->availableHueLockEnabled(static_cast<ColorUtils::IOModeID>(m_fixture->ioMode()));
    if (!states.contains(static_cast<ColorUtils::HueLockMode>(m_fixture->huelockEnabled()))) {
        // Not pushed on its own, or one user action would take two undo steps.
        m_hueLock = new SetFixtureHueLockEnabledCommand(this, m_fixture, 0, false);
        m_hueLock->execute();
    }
    setDescription(tr("Set Input / Output Mode"));
    addToUndoManager();
    return MakeAllShowsDirtyCommand::execute();
}

void SetFixtureIOModeIDCommand::undo()
{
    m_fixture->setIOModeID(m_oldMode);
    // Null when the old HueLock state was still allowed, so there is nothing to put back.
    if (m_hueLock)
        m_hueLock->undo();
    MakeAllShowsDirtyCommand::undo();
}

void SetFixtureIOModeIDCommand::redo()
{
    m_fixture->setIOModeID(m_newMode);
    if (m_hueLock)
        m_hueLock->redo();
    MakeAllShowsDirtyCommand::redo();
}
