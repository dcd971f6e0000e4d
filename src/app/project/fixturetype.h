#pragma once

#include "map/mapitem.h"

#include <QPixmap>
#include <QString>

// One entry of the element picker's fixture tree: a category (type -1) or a
// fixture model, with its name and picture and the drag records that carry
// the model onto the map.
class FixtureType : public MapItem
{
    Q_OBJECT
public:
    FixtureType(FixtureType* parent, int type, int defaultProfile, const QString& displayName, int ioMode);

    int type() const { return m_type; }
    QString displayName() const { return m_displayName; }
    void setDisplayName(const QString& name) { m_displayName = name; }
    QPixmap pixmap() const { return m_pixmap; }
    void setPixmap(const QPixmap& pixmap) { m_pixmap = pixmap; }
    int defaultProfile() const { return m_defaultProfile; }
    void setDefaultProfile(int profile) { m_defaultProfile = profile; }
    int nodeCount() const { return m_nodeCount; }
    void setNodeCount(int count) { m_nodeCount = count; }
    int ioMode() const { return m_ioMode; }
    void setIOModeID(int mode) { m_ioMode = mode; }

    QVariant data(int role) const override;
    QStringList mimeTypes() const override;
    bool mimeData(const QString& mimeType, QDataStream& stream) const override;

private:
    int m_type;
    QString m_displayName;
    QPixmap m_pixmap;
    int m_defaultProfile;
    int m_nodeCount = 0;
    int m_ioMode;
};
