#pragma once

#include "backgroundvaluescommand.h"

// Moves the background image: both offsets are kept, so undo restores the
// one the edit did not change as well.
class BackgroundOffsetCommand : public BackgroundValuesCommand<double>
{
    Q_OBJECT
public:
    BackgroundOffsetCommand(QObject* parent, Background* background, double x, double y);

protected:
    Values read(const Background& background) const override;
    void apply(Background& background, const Values& values) override;
};
