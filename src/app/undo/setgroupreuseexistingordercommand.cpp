#include "setgroupreuseexistingordercommand.h"

#include "groups/group.h"

SetGroupReuseExistingOrderCommand::SetGroupReuseExistingOrderCommand(QObject* parent, Group* group, bool reuse)
    : SetGroupValueCommand(parent, group, reuse ? 1 : 0, tr("Change Node Order"))
{
}

double SetGroupReuseExistingOrderCommand::read(Group& group) const
{
    return group.reuseExistingOrder() ? 1 : 0;
}

void SetGroupReuseExistingOrderCommand::apply(Group& group, double value)
{
    group.setReuseExistingOrder(value != 0);
}
