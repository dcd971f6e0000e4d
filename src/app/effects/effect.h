#pragma once

#include "zqcolor/zqcolor.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QVector>

class Group;
class IPanAndScale;
class OrderedNode;
class QPainter;
class QPainterPath;
class QRegion;

// Base of every timed effect of a show: a span of frames on one timeline row,
// whose group asks it for the colour of each node frame by frame. The base
// checks the frame, calls the concrete effect's hook and lays the fades over
// the hook's result; concrete effects implement only the hooks and queries.
class Effect : public QObject
{
    Q_OBJECT
public:
    Effect(QObject* parent, IPanAndScale& panAndScale);

    IPanAndScale& panAndScale() const { return m_panAndScale; }
    QString uid() const { return m_uid; }

    qint64 startFrame() const { return m_startFrame; }
    void setStartFrame(qint64 frame) { m_startFrame = frame; }
    qint64 duration() const { return m_duration; }
    void setDuration(qint64 duration) { m_duration = duration; }
    qint64 endFrame() const { return m_startFrame + m_duration - 1; }
    qint64 fadeIn() const { return m_fadeIn; }
    void setFadeIn(qint64 frames) { m_fadeIn = frames; }
    qint64 fadeOut() const { return m_fadeOut; }
    void setFadeOut(qint64 frames) { m_fadeOut = frames; }
    // Colour references of the fades.
    QString fadeInColor() const { return m_fadeInColor; }
    void setFadeInColor(const QString& color) { m_fadeInColor = color; }
    QString fadeOutColor() const { return m_fadeOutColor; }
    void setFadeOutColor(const QString& color) { m_fadeOutColor = color; }

    // The map group of the effect's timeline row; null without a row.
    Group* group() const;
    void setGroup(Group* group);

    // Written by the group before an optimised render: the outline's bounding
    // rectangle in map pixels, relative to the group's screen origin.
    QRectF renderBounds() const { return m_renderBounds; }
    void setRenderBounds(const QRectF& bounds) { m_renderBounds = bounds; }
    bool ordinalFromListIndex() const { return m_ordinalFromListIndex; }
    void setOrdinalFromListIndex(bool on) { m_ordinalFromListIndex = on; }

    virtual bool supportsOptimizedRendering() const { return false; }
    virtual bool usesPaintFromColorList() const { return false; }
    virtual bool scalePointsWhenRendering() const { return true; }
    virtual bool supportsColorAtPointList() const { return false; }

    ZqColor colorAtPoint(qint64 frame, int ordinal, const QPointF& point, const ZqColor& under);
    QVector<ZqColor> colorAtPointList(qint64 frame, const QVector<QPointF>& points, const QVector<ZqColor>& under,
                                      QList<OrderedNode*> nodes);
    QImage& paintMapImage(qint64 frame, const QPainterPath& outline, QRegion* region, QPointF* offset,
                          QPainter* painter);
    QImage& paintMapActiveEffect(const QPainterPath& outline, QRegion* region, QPointF* offset, QPainter* painter);
    virtual void paintEditDecoration(QPainter& painter, const QRectF& rect);
    virtual void ensureImageSize(const QRectF& rect);
    QImage& mapImage() { return m_mapImage; }

    // The frame the preview on the map shows: the effect played by the
    // clock from its start, starting over after its end.
    qint64 mapFrameToPaint();
    double frameRate() const { return m_frameRate; }
    void setFrameRate(double rate) { m_frameRate = rate; }

signals:
    void needsRepaint();
    void gotPaintMapActiveEffect();

protected:
    virtual ZqColor colorAtPoint_impl(qint64 frame, int ordinal, const QPointF& point, const ZqColor& under);
    virtual QVector<ZqColor> colorAtPointList_impl(qint64 frame, const QVector<QPointF>& points,
                                                   const QVector<ZqColor>& under);
    virtual void paintMapImage_impl(qint64 frame, const QPainterPath& outline, QRegion* region, QPointF* offset,
                                    QPainter* painter);

private:
    bool frameIsValid(qint64 frame, const char* where) const;
    // The fade colour and weight of a frame; false outside the fades.
    bool fadeAt(qint64 frame, ZqColor& fadeColor, double& weight) const;

    IPanAndScale& m_panAndScale;
    QString m_uid;
    qint64 m_startFrame = 0;
    qint64 m_duration = 30;
    qint64 m_fadeIn = 0;
    qint64 m_fadeOut = 0;
    QString m_fadeInColor = QStringLiteral("#000000");
    QString m_fadeOutColor = QStringLiteral("#000000");
    QPointer<Group> m_group;
    QRectF m_renderBounds;
    bool m_ordinalFromListIndex = true;
    QImage m_mapImage;
    double m_frameRate = 40.0;
    qint64 m_animationStartMs = -1;
};
