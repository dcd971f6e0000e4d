#pragma once

#include "setgroupsizecommand.h"

// Sets a group's width by resizing its outline.
class SetGroupWidthCommand : public SetGroupSizeCommand
{
    Q_OBJECT
public:
    SetGroupWidthCommand(QObject* parent, Group* group, double width)
        : SetGroupSizeCommand(parent, group, width, Qt::Horizontal)
    {
    }
};
