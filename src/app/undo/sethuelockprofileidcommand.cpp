/*
 * Writes a new profile into the fixture, then runs up to two part commands that bring the IO mode
 * and the HueLock state into line with it. A part that succeeds is kept, and undo and redo replay
 * it after the profile has been written. A part that fails is deleted, so its pointer stays null
 * and is skipped.
 */
#include "sethuelockprofileidcommand.h"

#include "project/fixture.h"
#include "setfixturehuelockenabledcommand.h"
#include "setfixtureiomodeidcommand.h"
#include "zqcolor/iomode.h"
#include "zqcolor/iomodefactory.h"

SetHuelockProfileIDCommand::SetHuelockProfileIDCommand(QObject* parent, Fixture* fixture, int profile)
    : Command(parent, true), m_fixture(fixture), m_newProfile(profile)
{
}

bool SetHuelockProfileIDCommand::execute()
{
    Q_ASSERT(m_fixture);
    m_oldMode = m_fixture->ioMode();
    m_oldProfile = m_fixture->huelockProfileID();
    const auto profile = static_cast<ColorUtils::HuelockProfileID>(m_newProfile);
    m_fixture->setHuelockProfileID(profile);

    const QList<ColorUtils::IOModeID> modes = ColorUtils::ioModesForHuelockProfileID(profile);
    const ColorUtils::IOModeID defaultMode = ColorUtils::defaultIOModeIDForHuelockProfileID(profile);
    const auto oldMode = static_cast<ColorUtils::IOModeID>(m_oldMode);
    // The mode stays only when it is already the default and the profile lists it.
    if (!(modes.contains(oldMode) && oldMode == defaultMode)) {
        // The part takes a position in the profile's mode list, not a mode id: a default that is
        // third in the list is passed as 2.
        auto* part = new SetFixtureIOModeIDCommand(this, m_fixture, int(modes.indexOf(defaultMode)));
        if (part->execute())
            m_ioMode = part;
        else
            delete part;
    }

    // Read again because the part above may have changed the mode, on which the HueLock default
    // depends.
    const auto mode = static_cast<ColorUtils::IOModeID>(m_fixture->ioMode());
    if (m_fixture->huelockEnabled() == 0 && ColorUtils::defaultHueLockEnabled(profile, mode)) {
        const QList<ColorUtils::HueLockMode> states = IOModeFactory::instance()->availableHueLockEnabled(mode);
        auto* part = new SetFixtureHueLockEnabledCommand(this, m_fixture,
                                                         int(states.indexOf(ColorUtils::Enabled)), true);
        if (part->execute())
            m_hueLock = part;
        else
            delete part;
    }

    setDescription(tr("Change Huelock Profile"));
    addToUndoManager();
    return true;
}

void SetHuelockProfileIDCommand::undo()
{
    m_fixture->setHuelockProfileID(static_cast<ColorUtils::HuelockProfileID>(m_oldProfile));
    if (m_ioMode)
        m_ioMode->undo();
    if (m_hueLock)
        m_hueLock->undo();
}

void SetHuelockProfileIDCommand::redo()
{
    m_fixture->setHuelockProfileID(static_cast<ColorUtils::HuelockProfileID>(m_newProfile));
    if (m_ioMode)
        m_ioMode->redo();
    if (m_hueLock)
        m_hueLock->redo();
}
