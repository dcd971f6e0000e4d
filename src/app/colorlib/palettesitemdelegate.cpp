/*
 * Draws palette rows through the palette library and lets a row's colours be edited in place. The
 * view asks for an editor, which is filled from the library with the colours joined by '|'; on
 * commit the text is split again and run as a command, so the model is not written to directly. A
 * flag set when an editor is created and cleared when it is destroyed makes the selected row paint
 * without its swatches meanwhile.
 */
#include "palettesitemdelegate.h"

#include "colorlisteditwidget.h"
#include "paletteeditor.h"
#include "palettelibrary.h"
#include "undo/command.h"
#include "zqcolor/projectswatcheditor.h"
#include "zqcolor/zqcolorlibrary.h"

#include <QPainter>

PalettesItemDelegate::PalettesItemDelegate(QObject* parent) : QItemDelegate(parent) {}

void PalettesItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    if (option.state & QStyle::State_Selected) {
        painter->fillRect(option.rect, option.palette.brush(QPalette::Highlight));
        // The editor covers the row: a plain highlight behind it is enough.
        if (m_editorOpen)
            return;
    }
    PaletteLibrary::Instance()->paint(*painter, option, index.data(Qt::DisplayRole).toString());
}

QSize PalettesItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return PaletteLibrary::Instance()->sizeHint(option, index.data(Qt::DisplayRole).toString());
}

QWidget* PalettesItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* editor = new ColorListEditWidget(parent);
    editor->setFocusPolicy(Qt::ClickFocus);
    m_editorOpen = true;
    // Destruction is the one event that follows both a commit and a cancel, so the flag is cleared
    // there and not in setModelData().
    connect(editor, &QObject::destroyed, this, &PalettesItemDelegate::handleEditorDestroyed);
    return editor;
}

void PalettesItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* list = qobject_cast<ColorListEditWidget*>(editor);
    if (!list)
        return;
    const QString uid = index.data(Qt::EditRole).toString();
    list->setText(PaletteLibrary::Instance()->get(uid).join(QLatin1Char('|')));
}

void PalettesItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* list = qobject_cast<ColorListEditWidget*>(editor);
    if (!list)
        return;
    // A colour of another list is copied into the project's swatches as
    // part of this step.
    ProjectSwatchEditor::Action step(ZqColorLibrary::Instance()->projectSwatchEditor());
    // Empty parts are kept so that each colour holds its position: "a||b" gives three entries, and
    // an empty text gives one empty entry.
    const QStringList colors =
        PaletteEditor::colorlistWithAdjustedUids(list->text()).split(QLatin1Char('|'), Qt::KeepEmptyParts);
    const QString uid = index.data(Qt::DisplayRole).toString();
    Command* command = PaletteLibrary::Instance()->createSetPaletteCommand(model, uid, colors);
    if (!command->execute())
        delete command;
}

void PalettesItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                const QModelIndex& index) const
{
    QItemDelegate::updateEditorGeometry(editor, option, index);
}

void PalettesItemDelegate::handleEditorDestroyed()
{
    m_editorOpen = false;
}
