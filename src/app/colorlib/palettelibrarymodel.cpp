#include "palettelibrarymodel.h"

PaletteLibraryModel::PaletteLibraryModel(QObject* parent) : QStringListModel(parent) {}
