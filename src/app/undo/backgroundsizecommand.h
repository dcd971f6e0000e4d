#pragma once

#include "makeallshowsdirtycommand.h"

#include <QPointer>

class Background;

// Sets the background image's displayed size (a negative size: the natural one).
class BackgroundSizeCommand : public MakeAllShowsDirtyCommand
{
    Q_OBJECT
public:
    BackgroundSizeCommand(QObject* parent, Background* background, int height, int width);
    bool execute() override;
    void undo() override;
    void redo() override;

private:
    void apply(int width, int height);

    QPointer<Background> m_background;
    int m_oldWidth = 0;
    int m_oldHeight = 0;
    int m_width;
    int m_height;
};
