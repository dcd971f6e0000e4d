#pragma once

#include "makeallshowsdirtycommand.h"

#include <QPointer>

class Background;

// Scales the background image along both axes. The sizes before and after
// are kept as they are: recomputing them from scales would truncate (a
// height of 29 on a natural 800 would come back as 28), and an axis whose
// scale does not change keeps its size.
class BackgroundScaleCommand : public MakeAllShowsDirtyCommand
{
    Q_OBJECT
public:
    BackgroundScaleCommand(QObject* parent, Background* background, double xScale, double yScale);
    bool execute() override;
    void undo() override;
    void redo() override;

private:
    void applySizes(int width, int height);

    QPointer<Background> m_background;
    double m_xScale;
    double m_yScale;
    int m_oldWidth = 0;
    int m_oldHeight = 0;
    int m_width = 0;
    int m_height = 0;
};
