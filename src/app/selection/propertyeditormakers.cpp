#include "propertyeditormakers.h"

#include "ipaletteeditor.h"

#include <QDebug>
#include <QWidget>

namespace PropertyEditorMakers {
namespace {
PaletteEditorMaker& paletteMaker()
{
    static PaletteEditorMaker maker;
    return maker;
}
} // namespace

void setPaletteEditorMaker(PaletteEditorMaker maker) { paletteMaker() = std::move(maker); }

QWidget* makePaletteEditor(bool singleColor)
{
    // The main window registers the maker as it starts; only the table used
    // alone (in a test) has none, and its cell then opens no editor.
    if (!paletteMaker())
        return nullptr;
    QWidget* editor = paletteMaker()(singleColor);
    if (editor && !asPaletteEditor(editor)) {
        // The table could not keep it open or read its answer: refuse it.
        qWarning() << "A palette editor maker gave a widget that is no palette editor";
        delete editor;
        return nullptr;
    }
    return editor;
}

} // namespace PropertyEditorMakers

IPaletteEditor* asPaletteEditor(QObject* object)
{
    if (!object || object->objectName() != IPaletteEditor::objectName())
        return nullptr;
    return qobject_cast<IPaletteEditor*>(object);
}
