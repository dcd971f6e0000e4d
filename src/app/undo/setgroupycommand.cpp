/*
 * Supplies the y coordinate to SetGroupValueCommand: read fetches it from the group and apply
 * writes it.
 */
#include "setgroupycommand.h"

#include "groups/group.h"

SetGroupYCommand::SetGroupYCommand(QObject* parent, Group* group, double y)
    : SetGroupValueCommand(parent, group, y, tr("Move Group"))
{
}

double SetGroupYCommand::read(Group& group) const
{
    return group.y();
}

void SetGroupYCommand::apply(Group& group, double value)
{
    group.setY(value);
}
