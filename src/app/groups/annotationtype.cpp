/*
 * Holds one picker entry's type number, name and picture, and answers the views through data().
 * The picture is read from its file only when it is first needed and then kept. Dragging an entry
 * writes its type number to the stream.
 */
#include "annotationtype.h"

#include "groupresources.h"

#include <QCoreApplication>
#include <QDataStream>

static const QString ANNOTATION_TYPE_MIME = QStringLiteral("data/x-annotation-type");

struct AnnotationType::Impl
{
    int type = 0;
    QString displayName = QCoreApplication::translate("AnnotationType", "");
    QPixmap pixmap;
    int cachedSize = -1;
    QString imageFile;
};

AnnotationType::AnnotationType(AnnotationType* parent, int type) : MapItem(parent), d(std::make_unique<Impl>())
{
    d->type = type;
}

AnnotationType::~AnnotationType() = default;

int AnnotationType::type() const { return d->type; }
void AnnotationType::setType(int type) { d->type = type; }
QString AnnotationType::displayName() const { return d->displayName; }
void AnnotationType::setDisplayName(const QString& name) { d->displayName = name; }
void AnnotationType::setImageFile(const QString& file) { d->imageFile = file; }

QPixmap AnnotationType::pixmap(int size)
{
    // The cached size starts at -1, so the first request for a real size loads the file. The image
    // file therefore has to be set before that.
    if (size != d->cachedSize) {
        // The resources must be registered before a picture path inside them can be opened.
        initGroupResources();
        d->pixmap = QPixmap(d->imageFile);
        d->cachedSize = size;
    }
    return d->pixmap;
}

QVariant AnnotationType::data(int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return d->displayName;
    case Qt::DecorationRole:
        // Asking for the picture may fill the cache, which the const signature would otherwise
        // forbid.
        return const_cast<AnnotationType*>(this)->pixmap(40);
    default:
        return QVariant();
    }
}

QStringList AnnotationType::mimeTypes() const
{
    return QStringList{ANNOTATION_TYPE_MIME};
}

bool AnnotationType::mimeData(const QString& mimeType, QDataStream& stream) const
{
    if (mimeType != ANNOTATION_TYPE_MIME)
        return false;
    // The fixed 32-bit type sets the record's length, so a reader must take out a qint32 as well.
    stream << qint32(d->type);
    return true;
}
