/*
 * Streams the uids one after another with no count in front, so a reader has to go on until the
 * data ends.
 */
#include "uidlistmimedata.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

QMimeData* createUidListMimeData(const QString& format, const QStringList& uids)
{
    auto* mime = new QMimeData;
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (const QString& uid : uids)
        stream << uid;
    mime->setData(format, bytes);
    return mime;
}
