#pragma once

#include "setgroupvaluecommand.h"

// Moves a group along the y axis.
class SetGroupYCommand : public SetGroupValueCommand
{
    Q_OBJECT
public:
    SetGroupYCommand(QObject* parent, Group* group, double y);

protected:
    double read(Group& group) const override;
    void apply(Group& group, double value) override;
};
