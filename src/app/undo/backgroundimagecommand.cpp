/*
 * Writes the new path through the base command and keeps the old picture's size, natural size and
 * offsets beside it. execute() takes these before the base call changes the image; undo() lets the
 * base put the old path back first, then writes the kept placement over what that left. redo() is
 * the base's own, so it restores no placement from here.
 */
#include "backgroundimagecommand.h"

#include "groups/background.h"
#include "map/backgroundlayer.h"

BackgroundImageCommand::BackgroundImageCommand(BackgroundLayer* layer, const QString& path)
    : SetQObjectPropertyCommand(layer, path, QStringLiteral("backgroundImage"), layer), m_layer(layer)
{
}

bool BackgroundImageCommand::execute()
{
    if (m_layer) {
        const Background* b = m_layer->background();
        m_width = b->getImageWidth();
        m_height = b->getImageHeight();
        m_naturalWidth = b->getDefaultImageWidth();
        m_naturalHeight = b->getDefaultImageHeight();
        m_x = b->getImageXOffset();
        m_y = b->getImageYOffset();
    }
    return SetQObjectPropertyCommand::execute();
}

void BackgroundImageCommand::undo()
{
    SetQObjectPropertyCommand::undo();
    if (!m_layer)
        return;
    // The file gives only the natural size: the placement comes from here.
    // Without a picture back, no file gives it either.
    Background* b = m_layer->background();
    // The kept natural size is used only when no image came back; a loaded image keeps the one it
    // has.
    if (!m_layer->hasImage()) {
        b->setDefaultImageWidth(m_naturalWidth);
        b->setDefaultImageHeight(m_naturalHeight);
    }
    b->setImageWidth(m_width);
    b->setImageHeight(m_height);
    b->setImageXOffset(m_x);
    b->setImageYOffset(m_y);
}
