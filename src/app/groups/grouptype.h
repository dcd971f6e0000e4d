#pragma once

#include "map/mapitem.h"

#include <QPixmap>
#include <QString>

// One group type of the element picker: its name, artwork and drag record.
class GroupType : public MapItem
{
    Q_OBJECT
public:
    GroupType(GroupType* parent, int type, const QString& displayName);

    int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    QString displayName() const { return m_displayName; }
    void setDisplayName(const QString& name) { m_displayName = name; }
    void setSvgFile(const QString& file) { m_svgFile = file; }
    // The artwork at that size, rendered once per size asked for.
    QPixmap& pixmap(int size);
    int renderCount() const { return m_renderCount; }

    QVariant data(int role) const override;
    QStringList mimeTypes() const override;
    bool mimeData(const QString& mimeType, QDataStream& stream) const override;

private:
    int m_type;
    QString m_displayName;
    QPixmap m_pixmap;
    int m_cachedSize = -1;
    QString m_svgFile;
    int m_renderCount = 0;
};
