#pragma once

#include "setgroupsizecommand.h"

// Sets a group's height by resizing its outline.
class SetGroupHeightCommand : public SetGroupSizeCommand
{
    Q_OBJECT
public:
    SetGroupHeightCommand(QObject* parent, Group* group, double height)
        : SetGroupSizeCommand(parent, group, height, Qt::Vertical)
    {
    }
};
