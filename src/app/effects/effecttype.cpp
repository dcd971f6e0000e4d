/*
 * Supplies the picker with an effect type's name, its icon and, for a drag, its id as a small
 * binary payload.
 */
#include "effects/effecttype.h"

#include "effects/effectfactory.h"
#include "project/svgloader.h"

#include <QDataStream>

const QString EffectType::MimeType = QStringLiteral("data/x-effect-type");

EffectType::EffectType(EffectType* parent, int type) : MapItem(parent), m_type(type) {}

QPixmap& EffectType::pixmap(int size)
{
    // The stored size starts at -1, so the first request for a real size renders.
    if (size != m_pixmapSize) {
        EffectFactory::ensureResources();
        m_pixmap = SvgLoader::pixmap(m_svgFile, size);
        m_pixmapSize = size;
    }
    return m_pixmap;
}

QVariant EffectType::data(int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return m_displayName;
    case Qt::DecorationRole:
        // The cast is needed because pixmap() updates its cached image and size.
        return const_cast<EffectType*>(this)->pixmap(40);
    default:
        return QVariant();
    }
}

QStringList EffectType::mimeTypes() const
{
    return {MimeType};
}

bool EffectType::mimeData(const QString& mimeType, QDataStream& stream) const
{
    if (mimeType != MimeType)
        return false;
    // The fixed 32-bit width is the payload's format, so a reader must take out a qint32.
    stream << qint32(m_type);
    return true;
}
