/*
 * Supplies the x coordinate to SetGroupValueCommand: read fetches it from the group and apply
 * writes it.
 */
#include "setgroupxcommand.h"

#include "groups/group.h"

SetGroupXCommand::SetGroupXCommand(QObject* parent, Group* group, double x)
    : SetGroupValueCommand(parent, group, x, tr("Move Group"))
{
}

double SetGroupXCommand::read(Group& group) const
{
    return group.x();
}

void SetGroupXCommand::apply(Group& group, double value)
{
    group.setX(value);
}
