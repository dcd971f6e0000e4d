#pragma once

class QMimeData;

// A selection that the application's Cut, Copy, Paste, Delete and Select All
// act on: the fixture, group, annotation and effect selections. The selection
// manager asks it which of those make sense right now.
class IClipboardSelection
{
public:
    virtual ~IClipboardSelection() = default;

    virtual void handleCut() = 0;
    virtual void handleCopy() = 0;
    virtual void handlePaste() = 0;
    // One undoable command.
    virtual void handleDelete() = 0;
    virtual void handleSelectAll() = 0;
    // The model holds at least one item.
    virtual bool hasItems() = 0;
    // The selection holds at least one item.
    virtual bool hasItemsSelected() = 0;
    // At least one item of the model is marked selected.
    virtual bool hasActiveItems() = 0;
    // The data exists and carries this selection's own clipboard format.
    virtual bool pasteSupports(const QMimeData* data) = 0;
};
