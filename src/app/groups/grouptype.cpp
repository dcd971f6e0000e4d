/*
 * Answers a view's questions about one picker entry and writes its drag record, a single qint32
 * type number under one MIME type. The artwork is rendered lazily, when a pixmap is first asked
 * for.
 */
#include "grouptype.h"

#include "groupresources.h"
#include "project/svgloader.h"

#include <QDataStream>

static const QString GROUP_TYPE_MIME = QStringLiteral("data/x-group-type");

GroupType::GroupType(GroupType* parent, int type, const QString& displayName)
    : MapItem(parent), m_type(type), m_displayName(displayName)
{
}

QPixmap& GroupType::pixmap(int size)
{
    // Only the last size is kept, so asking for 40, 64 and 40 again renders three times.
    if (size != m_cachedSize) {
        initGroupResources();
        m_pixmap = SvgLoader::pixmap(m_svgFile, size);
        m_cachedSize = size;
        ++m_renderCount;
    }
    return m_pixmap;
}

QVariant GroupType::data(int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return m_displayName;
    case Qt::DecorationRole: return const_cast<GroupType*>(this)->pixmap(40);
    default: return QVariant();
    }
}

QStringList GroupType::mimeTypes() const
{
    return QStringList() << GROUP_TYPE_MIME;
}

bool GroupType::mimeData(const QString& mimeType, QDataStream& stream) const
{
    if (mimeType != GROUP_TYPE_MIME)
        return false;
    stream << qint32(m_type);
    return true;
}
