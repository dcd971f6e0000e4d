#pragma once

#include "zqcolor/colorutils.h"

#include <QPointF>
#include <QPolygonF>
#include <QStringList>
#include <QVector>

// The measured colour data of one fixture profile in one tristimulus variant:
// X, Y and Z of each LED channel at full output, the channel names and the
// gamut triangle spanned by the first three channels.
class Tristimulus
{
public:
    explicit Tristimulus(ColorUtils::HuelockProfileID profile);
    ~Tristimulus();

    const QVector<double>* getX() const { return &m_X; }
    const QVector<double>* getY() const { return &m_Y; }
    const QVector<double>* getZ() const { return &m_Z; }
    void setX(const QVector<double>& x) { m_X = x; }
    void setY(const QVector<double>& y) { m_Y = y; }
    void setZ(const QVector<double>& z) { m_Z = z; }
    void setChannelNames(const QStringList& names) { m_channelNames = names; }
    QStringList getChannelNames() const { return m_channelNames; }
    int numChannels() const { return m_channelNames.size(); }
    ColorUtils::HuelockProfileID profileID() const { return m_profile; }

    void calculatePolygon();
    QVector<QPointF> vertices() const { return m_vertices; }
    QPolygonF gamutPolygon() const { return m_polygon; }
    bool inside(double x, double y) const;
    bool closestPtOnGamut(double x, double y, double& resultX, double& resultY) const;

private:
    QVector<double> m_X;
    QVector<double> m_Y;
    QVector<double> m_Z;
    QVector<QPointF> m_vertices;
    QPolygonF m_polygon;
    ColorUtils::HuelockProfileID m_profile;
    QStringList m_channelNames;
};
