#include "backgroundoffsetcommand.h"

#include "groups/background.h"

BackgroundOffsetCommand::BackgroundOffsetCommand(QObject* parent, Background* background, double x, double y)
    : MakeAllShowsDirtyCommand(parent), m_background(background), m_x(x), m_y(y)
{
}

void BackgroundOffsetCommand::apply(double x, double y)
{
    if (!m_background)
        return;
    m_background->setImageXOffset(x);
    m_background->setImageYOffset(y);
}

bool BackgroundOffsetCommand::execute()
{
    Q_ASSERT(m_background);
    m_oldX = m_background->getImageXOffset();
    m_oldY = m_background->getImageYOffset();
    apply(m_x, m_y);
    setDescription(tr("Scale Background Image"));
    addToUndoManager();
    return MakeAllShowsDirtyCommand::execute();
}

void BackgroundOffsetCommand::undo()
{
    apply(m_oldX, m_oldY);
    MakeAllShowsDirtyCommand::undo();
}

void BackgroundOffsetCommand::redo()
{
    apply(m_x, m_y);
    MakeAllShowsDirtyCommand::redo();
}
