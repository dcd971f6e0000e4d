#pragma once

#include <QString>
#include <QStringList>

class QMimeData;

// The drag data of the group and annotation lists: the uids, each as a data
// stream string, under the list's format.
QMimeData* createUidListMimeData(const QString& format, const QStringList& uids);
