/*
 * Tells the base command how to read and write the displayed size, kept as a pair with the width
 * first.
 */
#include "backgroundsizecommand.h"

// The arguments come height first and are swapped here: height 600 and width 800 become {800,
// 600}.
BackgroundSizeCommand::BackgroundSizeCommand(QObject* parent, Background* background, int height, int width)
    : BackgroundValuesCommand(parent, background, {width, height}, tr("Resize Background"))
{
}

BackgroundSizeCommand::Values BackgroundSizeCommand::read(const Background& background) const
{
    return {background.getImageWidth(), background.getImageHeight()};
}

void BackgroundSizeCommand::apply(Background& background, const Values& values)
{
    background.setImageHeight(values.second);
    background.setImageWidth(values.first);
}
