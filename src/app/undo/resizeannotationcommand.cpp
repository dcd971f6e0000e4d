/*
 * Applies a new size, and optionally a new place, to an annotation and can go back to the old
 * values the caller supplied. The longer constructor builds on the shorter one and turns on the
 * flag that apply checks. Execute, undo and redo all go through apply.
 */
#include "resizeannotationcommand.h"

#include "groups/annotation.h"

ResizeAnnotationCommand::ResizeAnnotationCommand(QObject* parent, Annotation* annotation, double width, double height,
                                                 double oldWidth, double oldHeight)
    : MakeAllShowsDirtyCommand(parent),
      m_annotation(annotation),
      m_height(height),
      m_oldHeight(oldHeight),
      m_width(width),
      m_oldWidth(oldWidth)
{
}

ResizeAnnotationCommand::ResizeAnnotationCommand(QObject* parent, Annotation* annotation, double width, double height,
                                                 double oldWidth, double oldHeight, const QPointF& pos,
                                                 const QPointF& oldPos)
    : ResizeAnnotationCommand(parent, annotation, width, height, oldWidth, oldHeight)
{
    // While this flag is off, apply ignores the position, so the default points do not send the
    // box to 0,0.
    m_withPosition = true;
    m_pos = pos;
    m_oldPos = oldPos;
}

void ResizeAnnotationCommand::apply(double width, double height, const QPointF& pos)
{
    if (!m_annotation)
        return;
    m_annotation->setHeight(height);
    m_annotation->setWidth(width);
    if (m_withPosition) {
        m_annotation->setX(pos.x());
        m_annotation->setY(pos.y());
    }
}

bool ResizeAnnotationCommand::execute()
{
    Q_ASSERT(m_annotation);
    apply(m_width, m_height, m_pos);
    setDescription(tr("Resize annotation"));
    addToUndoManager();
    return MakeAllShowsDirtyCommand::execute();
}

void ResizeAnnotationCommand::undo()
{
    // The old values come from the constructor, not from the annotation, which may already show
    // the new size when execute runs.
    apply(m_oldWidth, m_oldHeight, m_oldPos);
    MakeAllShowsDirtyCommand::undo();
}

void ResizeAnnotationCommand::redo()
{
    apply(m_width, m_height, m_pos);
    MakeAllShowsDirtyCommand::redo();
}
