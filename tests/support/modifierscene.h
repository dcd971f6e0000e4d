#pragma once

#include "support/testeffect.h"

#include "effects/effectfactory.h"
#include "shows/show.h"
#include "shows/showgroup.h"

#include <QImage>
#include <QPainter>

// A modifier of the scene's show made by the factory, on row 0 over the
// scene's 100 x 50 group.
template <typename T>
T* addModifier(EffectScene& scene, int typeId, qint64 start, qint64 duration)
{
    Effect* e = EffectFactory::CreateEffect(scene.show, &scene.map, typeId);
    auto* m = qobject_cast<T*>(e);
    Q_ASSERT(m);
    m->setShowUid(scene.show->uid());
    m->setStartFrame(start);
    m->setDuration(duration);
    scene.row->addEffect(m);
    return m;
}

// A painter window of the timeline with one row at the top and one pixel per
// frame from frame 0.
inline PainterInfo timelineWindow(int width = 400, int height = 50)
{
    PainterInfo info;
    info.firstRow = 0;
    info.firstRowY = 0;
    info.firstFrame = 0;
    info.pixelsPerRow = 25.0;
    info.pixelsPerFrame = 1.0;
    info.pixelsPerSecond = 40.0;
    info.viewportWidth = width;
    info.viewportHeight = height;
    return info;
}

// The effect's timeline block, decorations included, painted over a plain
// background into a 400 x 50 image of the window above.
inline QImage paintedTimeline(Effect* effect, const QColor& background = Qt::blue)
{
    QImage image(400, 50, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    PainterInfo info = timelineWindow();
    effect->paintTimeline(painter, info, true);
    return image;
}
