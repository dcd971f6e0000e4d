/*
 * Applies two scale factors once and from then on works with the whole sizes they gave.
 * applyFirst() returns the sizes read back, which the base keeps as the new values, so redo() goes
 * through apply() and not through the scales. The {0, 0} handed to the base is only a placeholder
 * that applyFirst() ignores.
 */
#include "backgroundscalecommand.h"

#include <algorithm>
#include <cmath>

BackgroundScaleCommand::BackgroundScaleCommand(QObject* parent, Background* background, double xScale, double yScale)
    : BackgroundValuesCommand(parent, background, {0, 0}, tr("Scale Background")), m_xScale(xScale), m_yScale(yScale)
{
}

// The tolerance is relative: at a scale of 2 it is 2e-12. Two zeros count as equal because the
// comparison includes equality.
static bool sameScale(double a, double b)
{
    return std::abs(a - b) <= 1e-12 * std::max(std::abs(a), std::abs(b));
}

BackgroundScaleCommand::Values BackgroundScaleCommand::read(const Background& background) const
{
    return {background.getImageWidth(), background.getImageHeight()};
}

void BackgroundScaleCommand::apply(Background& background, const Values& values)
{
    background.setImageWidth(values.first);
    background.setImageHeight(values.second);
}

BackgroundScaleCommand::Values BackgroundScaleCommand::applyFirst(Background& background, const Values&)
{
    if (!sameScale(m_xScale, background.getImageXScale()))
        background.setImageXScale(m_xScale);
    if (!sameScale(m_yScale, background.getImageYScale()))
        background.setImageYScale(m_yScale);
    return read(background);
}
