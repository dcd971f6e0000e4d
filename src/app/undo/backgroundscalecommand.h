#pragma once

#include "backgroundvaluescommand.h"

// Scales the background image along both axes. The sizes before and after
// are kept as they are: recomputing them from scales would truncate (a
// height of 29 on a natural 800 would come back as 28), and an axis whose
// scale does not change keeps its size.
class BackgroundScaleCommand : public BackgroundValuesCommand<int>
{
    Q_OBJECT
public:
    BackgroundScaleCommand(QObject* parent, Background* background, double xScale, double yScale);

protected:
    // The sizes, width first.
    Values read(const Background& background) const override;
    void apply(Background& background, const Values& values) override;
    Values applyFirst(Background& background, const Values& values) override;

private:
    double m_xScale;
    double m_yScale;
};
