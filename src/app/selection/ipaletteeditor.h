#pragma once

#include <QtPlugin>

// What the property table needs of the palette editor, the free-standing
// window that edits colour and palette cells. The editor carries the object
// name "PaletteEditor"; the table keeps it open until the user presses OK or
// Cancel, since it takes the focus away from the table.
class IPaletteEditor
{
public:
    virtual ~IPaletteEditor() = default;
    virtual void setForEffects(bool forEffects) = 0;
    virtual void setOpacitySelectorEnabled(bool enabled) = 0;
    virtual bool userHitOkOrCancel() const = 0;
    virtual bool userCanceled() const = 0;
    // False while a switch of live play is in progress: the editor must stay.
    virtual bool isClosingAllowed() const = 0;
    virtual void reject() = 0;
    // Gives the window back the size the user last gave it.
    virtual void restoreSize() = 0;

    static QString objectName() { return QStringLiteral("PaletteEditor"); }
};

#define IPaletteEditor_iid "com.tavrin.Lumaplot3.IPaletteEditor"
Q_DECLARE_INTERFACE(IPaletteEditor, IPaletteEditor_iid)

class QObject;
// The object's palette-editor face when it is one, else null.
IPaletteEditor* asPaletteEditor(QObject* object);
