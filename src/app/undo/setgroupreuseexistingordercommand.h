#pragma once

#include "setgroupvaluecommand.h"

// Switches whether a group keeps the numbers given by hand to the same nodes
// (1) or not (0).
class SetGroupReuseExistingOrderCommand : public SetGroupValueCommand
{
    Q_OBJECT
public:
    SetGroupReuseExistingOrderCommand(QObject* parent, Group* group, bool reuse);

protected:
    double read(Group& group) const override;
    void apply(Group& group, double value) override;
};
