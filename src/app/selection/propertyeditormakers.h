#pragma once

#include <QStringList>
#include <functional>

class QWidget;

// The palette editor, which belongs to the colour area, plugs in here. Until
// that area has registered its maker, the factories that need it offer no
// editor (the cell stays read as it is) rather than a stand-in.
namespace PropertyEditorMakers {

// A new palette editor window without parent, for one colour or a palette.
// The window carries the object name "PaletteEditor" and implements
// IPaletteEditor.
using PaletteEditorMaker = std::function<QWidget*(bool singleColor)>;

void setPaletteEditorMaker(PaletteEditorMaker maker);

QWidget* makePaletteEditor(bool singleColor);

} // namespace PropertyEditorMakers
