#pragma once

#include "command.h"

#include <QSize>

// Sets the open project's map width and height, and takes them back: a step
// that puts things where the map must grow to hold them. The default size
// the user chose stays as it is.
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
