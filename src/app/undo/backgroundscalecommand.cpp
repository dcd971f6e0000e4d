#include "backgroundscalecommand.h"

#include "groups/background.h"

#include <algorithm>
#include <cmath>

BackgroundScaleCommand::BackgroundScaleCommand(QObject* parent, Background* background, double xScale, double yScale)
    : MakeAllShowsDirtyCommand(parent), m_background(background), m_xScale(xScale), m_yScale(yScale)
{
}

static bool sameScale(double a, double b)
{
    return std::abs(a - b) <= 1e-12 * std::max(std::abs(a), std::abs(b));
}

void BackgroundScaleCommand::applySizes(int width, int height)
{
    if (!m_background)
        return;
    m_background->setImageWidth(width);
    m_background->setImageHeight(height);
}

bool BackgroundScaleCommand::execute()
{
    Q_ASSERT(m_background);
    m_oldWidth = m_background->getImageWidth();
    m_oldHeight = m_background->getImageHeight();
    if (!sameScale(m_xScale, m_background->getImageXScale()))
        m_background->setImageXScale(m_xScale);
    if (!sameScale(m_yScale, m_background->getImageYScale()))
        m_background->setImageYScale(m_yScale);
    m_width = m_background->getImageWidth();
    m_height = m_background->getImageHeight();
    setDescription(tr("Scale Background"));
    addToUndoManager();
    return MakeAllShowsDirtyCommand::execute();
}

void BackgroundScaleCommand::undo()
{
    applySizes(m_oldWidth, m_oldHeight);
    MakeAllShowsDirtyCommand::undo();
}

void BackgroundScaleCommand::redo()
{
    applySizes(m_width, m_height);
    MakeAllShowsDirtyCommand::redo();
}
