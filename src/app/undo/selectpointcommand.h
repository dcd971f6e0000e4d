#pragma once

#include "command.h"

#include <QPointer>

class Point;

// Selects or deselects one outline point. Selection is not document data: it
// never counts as a change of the project.
class SelectPointCommand : public Command
{
    Q_OBJECT
public:
    SelectPointCommand(QObject* parent, Point* point, bool select);
    bool execute() override;
    void undo() override;
    void redo() override;

private:
    QPointer<Point> m_point;
    bool m_select;
    bool m_old = false;
};
