/*
 * Sets one point's selected flag and remembers its earlier value for undo.
 */
#include "selectpointcommand.h"

#include "groups/point.h"

SelectPointCommand::SelectPointCommand(QObject* parent, Point* point, bool select)
    : Command(parent, true), m_point(point), m_select(select)
{
}

bool SelectPointCommand::execute()
{
    Q_ASSERT(m_point);
    // Read before the change, so undoing a select of an already selected point leaves it selected.
    m_old = m_point->selected();
    m_point->setSelected(m_select);
    setDescription(m_select ? tr("Select Point") : tr("Deselect Point"));
    addToUndoManager();
    return true;
}

void SelectPointCommand::undo()
{
    if (m_point)
        m_point->setSelected(m_old);
}

void SelectPointCommand::redo()
{
    if (m_point)
        m_point->setSelected(m_select);
}
