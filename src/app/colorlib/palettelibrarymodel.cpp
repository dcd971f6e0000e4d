/*
 * Lets palette rows be selected and dragged out as their uids under a mime type of the program's
 * own.
 */
#include "palettelibrarymodel.h"

#include <QMimeData>

const QString PaletteLibraryModel::kMimeType = QStringLiteral("x-lumaplot3/palette");

PaletteLibraryModel::PaletteLibraryModel(QObject* parent) : QStringListModel(parent) {}

Qt::ItemFlags PaletteLibraryModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;
}

QStringList PaletteLibraryModel::mimeTypes() const
{
    return {kMimeType};
}

QMimeData* PaletteLibraryModel::mimeData(const QModelIndexList& indexes) const
{
    QByteArray uids;
    // The uids must be plain Latin-1 text, since toLatin1() cannot carry other characters; an
    // empty list gives empty data.
    for (const QModelIndex& index : indexes)
        uids += index.data(Qt::DisplayRole).toString().toLatin1();
    auto* data = new QMimeData;
    data->setData(kMimeType, uids);
    return data;
}
