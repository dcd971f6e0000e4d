#include "backgroundsizecommand.h"

#include "groups/background.h"

BackgroundSizeCommand::BackgroundSizeCommand(QObject* parent, Background* background, int height, int width)
    : MakeAllShowsDirtyCommand(parent), m_background(background), m_width(width), m_height(height)
{
}

void BackgroundSizeCommand::apply(int width, int height)
{
    if (!m_background)
        return;
    m_background->setImageHeight(height);
    m_background->setImageWidth(width);
}

bool BackgroundSizeCommand::execute()
{
    Q_ASSERT(m_background);
    m_oldWidth = m_background->getImageWidth();
    m_oldHeight = m_background->getImageHeight();
    apply(m_width, m_height);
    setDescription(tr("Resize Background"));
    addToUndoManager();
    return MakeAllShowsDirtyCommand::execute();
}

void BackgroundSizeCommand::undo()
{
    apply(m_oldWidth, m_oldHeight);
    MakeAllShowsDirtyCommand::undo();
}

void BackgroundSizeCommand::redo()
{
    apply(m_width, m_height);
    MakeAllShowsDirtyCommand::redo();
}
