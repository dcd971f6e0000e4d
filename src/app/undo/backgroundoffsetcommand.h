#pragma once

#include "makeallshowsdirtycommand.h"

#include <QPointer>

class Background;

// Moves the background image: both offsets are kept, so undo restores the
// one the edit did not change as well.
class BackgroundOffsetCommand : public MakeAllShowsDirtyCommand
{
    Q_OBJECT
public:
    BackgroundOffsetCommand(QObject* parent, Background* background, double x, double y);
    bool execute() override;
    void undo() override;
    void redo() override;

private:
    void apply(double x, double y);

    QPointer<Background> m_background;
    double m_x;
    double m_y;
    double m_oldX = 0.0;
    double m_oldY = 0.0;
};
