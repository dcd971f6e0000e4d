#pragma once

#include <QStringListModel>

// The visible palettes as a list, one row per palette uid, kept in step by
// the palette library. Rows are chosen and dragged, never edited in place.
class PaletteLibraryModel : public QStringListModel
{
    Q_OBJECT
public:
    static const QString kMimeType;

    explicit PaletteLibraryModel(QObject* parent = nullptr);

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    // The uids of the rows, in the order given, run together.
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
};
