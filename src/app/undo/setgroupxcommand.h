#pragma once

#include "setgroupvaluecommand.h"

// Moves a group along the x axis.
class SetGroupXCommand : public SetGroupValueCommand
{
    Q_OBJECT
public:
    SetGroupXCommand(QObject* parent, Group* group, double x);

protected:
    double read(Group& group) const override;
    void apply(Group& group, double value) override;
};
