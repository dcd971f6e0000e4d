#pragma once

#include "makeallshowsdirtycommand.h"

#include <QPointF>
#include <QPointer>

class Annotation;

// Records a finished resize of an annotation: its size and, when given, its
// position, since pulling the top or left edge moves the box as well.
class ResizeAnnotationCommand : public MakeAllShowsDirtyCommand
{
    Q_OBJECT
public:
    // Size only; the position is left where it is.
    ResizeAnnotationCommand(QObject* parent, Annotation* annotation, double width, double height, double oldWidth,
                            double oldHeight);
    // Size and position.
    ResizeAnnotationCommand(QObject* parent, Annotation* annotation, double width, double height, double oldWidth,
                            double oldHeight, const QPointF& pos, const QPointF& oldPos);

    bool execute() override;
    void undo() override;
    void redo() override;

private:
    void apply(double width, double height, const QPointF& pos);

    QPointer<Annotation> m_annotation;
    double m_height;
    double m_oldHeight;
    double m_width;
    double m_oldWidth;
    bool m_withPosition = false;
    QPointF m_pos;
    QPointF m_oldPos;
};
