#pragma once

#include "backgroundvaluescommand.h"

// Sets the background image's displayed size (a negative size: the natural one).
class BackgroundSizeCommand : public BackgroundValuesCommand<int>
{
    Q_OBJECT
public:
    BackgroundSizeCommand(QObject* parent, Background* background, int height, int width);

protected:
    // Width first, height second.
    Values read(const Background& background) const override;
    void apply(Background& background, const Values& values) override;
};
