/*
 * Tells the base command how to read and write the image's two offsets, while the base keeps the
 * old and new pairs and drives undo and redo. The pair holds x first throughout.
 */
#include "backgroundoffsetcommand.h"

BackgroundOffsetCommand::BackgroundOffsetCommand(QObject* parent, Background* background, double x, double y)
    : BackgroundValuesCommand(parent, background, {x, y}, tr("Scale Background Image"))
{
}

BackgroundOffsetCommand::Values BackgroundOffsetCommand::read(const Background& background) const
{
    return {background.getImageXOffset(), background.getImageYOffset()};
}

void BackgroundOffsetCommand::apply(Background& background, const Values& values)
{
    background.setImageXOffset(values.first);
    background.setImageYOffset(values.second);
}
