#pragma once

#include "zqcolor/projectswatcheditor.h"
#include "zqcolor/zqcolorlibrary.h"
#include "zqcolor/zqcolorlibraryitem.h"

#include <memory>

// State of ZqColorLibrary, shared by its source files.
struct ZqColorLibrary::Impl
{
    ZqColorLibraryItem* rootItem = nullptr;
    ZqColor defaultColor{Qt::magenta};
    ThumbnailGenerator thumbnailGenerator = nullptr;
    bool containsDefaults = false;
    // Set by the destructor: nothing is written to the user colours file then.
    bool destroying = false;
    // Until the user colours file has been read, writing it would replace the
    // user's colours with whatever happens to be in memory.
    bool userColorsLoaded = false;
    bool editingMultipleColors = false;
    bool userColorsSavePending = false;
    // A failed write is reported once, until a write succeeds again.
    bool writeFailureReported = false;
    std::unique_ptr<ProjectSwatchEditor> projectSwatchEditor;
};
