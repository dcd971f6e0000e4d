/*
 * Switches the project's map between two stored sizes. The old size is read in execute, just
 * before the new one is applied, so undo returns to the size in force then, not at construction.
 */
#include "setmapsizecommand.h"

#include "shell/preferences.h"

SetMapSizeCommand::SetMapSizeCommand(QObject* parent, const QSize& size) : Command(parent, true), m_size(size)
{
    setDescription(tr("Change Map Size"));
}

bool SetMapSizeCommand::execute()
{
    const Preferences* prefs = Preferences::Instance();
    m_old = QSize(prefs->mapWidth(), prefs->mapHeight());
    apply(m_size);
    addToUndoManager();
    return true;
}

void SetMapSizeCommand::undo()
{
    apply(m_old);
}

void SetMapSizeCommand::redo()
{
    apply(m_size);
}

void SetMapSizeCommand::apply(const QSize& size)
{
    // The project's map alone: the preference stays what the user set.
    Preferences::Instance()->setProjectMapSize(size);
}
