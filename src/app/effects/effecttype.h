#pragma once

#include "map/mapitem.h"

#include <QPixmap>
#include <QString>

// One effect type in the element picker: its type id, translated name and
// icon; dragging it carries the type id.
class EffectType : public MapItem
{
    Q_OBJECT
public:
    EffectType(EffectType* parent, int type);

    int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    QString displayName() const { return m_displayName; }
    void setDisplayName(const QString& name) { m_displayName = name; }
    QString svgFile() const { return m_svgFile; }
    void setSvgFile(const QString& file) { m_svgFile = file; }

    // The icon rendered at size; rendered again only when the size changes.
    QPixmap& pixmap(int size);

    QVariant data(int role) const override;
    QStringList mimeTypes() const override;
    bool mimeData(const QString& mimeType, QDataStream& stream) const override;

    static const QString MimeType;

private:
    int m_type;
    QString m_displayName;
    QString m_svgFile;
    QPixmap m_pixmap;
    int m_pixmapSize = -1;
};
