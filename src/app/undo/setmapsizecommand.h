#pragma once

#include "command.h"

#include <QSize>

// Sets the map's width and height (the user's preferences), and takes them
// back: a step that puts things where the map must grow to hold them.
class SetMapSizeCommand : public Command
{
    Q_OBJECT
public:
    SetMapSizeCommand(QObject* parent, const QSize& size);

    bool execute() override;
    void undo() override;
    void redo() override;

private:
    static void apply(const QSize& size);

    QSize m_size;
    QSize m_old;
};
