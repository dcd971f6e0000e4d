#pragma once

#include <QStringList>
#include <functional>

class QWidget;

// Editors that belong to other areas plug in here: the palette editor, the
// choice-list editor and the colour-temperature editor. Until an area has
// registered its maker, the factories that need it offer no editor (the cell
// stays read as it is) rather than a stand-in.
namespace PropertyEditorMakers {

// A new palette editor window without parent, for one colour or a palette.
// The window carries the object name "PaletteEditor" and implements
// IPaletteEditor.
using PaletteEditorMaker = std::function<QWidget*(bool singleColor)>;
// A combo box over the texts whose user property "currentValue" is the index.
using ComboBoxEditorMaker = std::function<QWidget*(const QStringList& items, QWidget* parent)>;
// A colour-temperature editor whose user property "temperatureIndex" is the value.
using ColorTemperatureEditorMaker = std::function<QWidget*(QWidget* parent)>;

void setPaletteEditorMaker(PaletteEditorMaker maker);
void setComboBoxEditorMaker(ComboBoxEditorMaker maker);
void setColorTemperatureEditorMaker(ColorTemperatureEditorMaker maker);

QWidget* makePaletteEditor(bool singleColor);
QWidget* makeComboBoxEditor(const QStringList& items, QWidget* parent);
QWidget* makeColorTemperatureEditor(QWidget* parent);

} // namespace PropertyEditorMakers
