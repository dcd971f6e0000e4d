#pragma once

#include <QStringListModel>

// The visible palettes as a list, one row per palette uid, kept in step by
// the palette library.
class PaletteLibraryModel : public QStringListModel
{
    Q_OBJECT
public:
    explicit PaletteLibraryModel(QObject* parent = nullptr);
};
