/*
 * Creates, loads, commits and closes the editors of property cells, and paints those cells.
 * createEditor asks the row's factory first and otherwise takes Qt's own editor. setEditorData
 * then stamps the loaded value on the editor, and setModelData compares against that stamp to tell
 * an edit from a mere visit. eventFilter turns a close or deactivation into commit and close,
 * while palette editors take a separate path that waits for their own answer.
 */
#include "propertyitemdelegate.h"

#include "ipaletteeditor.h"
#include "propertyeditorwidgets.h"
#include "propertyitem.h"
#include "propertymodel.h"
#include "zqcommon/domtext.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPainter>
#include <QValidator>

namespace {

// What the editor held right after the view loaded it.
const char* const kLoadedValue = "_lp_loadedValue";

// Reads the property that the editor's class marks as its USER property, such as the text of a
// QLineEdit. An editor without one gives an invalid variant, which setModelData takes as nothing
// to compare, so it commits.
QVariant editorValue(const QWidget* editor)
{
    const QMetaProperty user = editor->metaObject()->userProperty();
    return user.isValid() ? user.read(editor) : QVariant();
}

// Leaves out, as soon as they are pasted or typed, the characters a project
// file cannot hold: the cell shows what will be saved, and a text that only
// loses them is no edit.
class WritableTextValidator : public QValidator
{
public:
    using QValidator::QValidator;

    // Never rejects: it repairs the text and the cursor in place and reports Acceptable, so the
    // line edit goes on with the shortened text.
    State validate(QString& input, int& pos) const override
    {
        // Comparing lengths is enough only as long as writable drops characters and does not swap
        // one for another.
        const QString kept = ZqCommonUtils::DomText::writable(input);
        if (kept.size() != input.size()) {
            // The cursor moves back by the characters dropped before it: with one dropped at index
            // 2 and the cursor at 4, the first four characters shrink to three and the cursor
            // lands on 3. This must run before input is overwritten.
            pos = int(ZqCommonUtils::DomText::writable(input.left(pos)).size());
            input = kept;
        }
        return Acceptable;
    }
};

} // namespace

PropertyItemDelegate::PropertyItemDelegate(PropertyModel* model, QObject* parent)
    : QItemDelegate(parent), m_sel(model)
{
    Q_ASSERT_X(m_sel, "PropertyItemDelegate", "m_sel != NULL");
}

// The row is looked up through the index's own model, not m_sel; an index of a model that is no
// PropertyModel finds no item and gets Qt's default editor.
QWidget* PropertyItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const
{
    // Kept for updateEditorGeometry, which needs it to place an editor that has no parent widget.
    m_parentWidget = parent;
    auto* model = qobject_cast<const PropertyModel*>(index.model());
    PropertyItemBase* item = model ? model->itemForIndex(index) : nullptr;
    QWidget* editor = nullptr;
    if (item && item->editorFactory()) {
        // A factory that gives nothing (a cancelled file dialog) means no edit.
        editor = const_cast<PropertyModel*>(model)->createEditor(parent, option, index);
        if (!editor)
            return nullptr;
        // A view installs its delegate as filter too; Qt keeps one entry per filter object, so
        // events do not arrive twice.
        editor->installEventFilter(const_cast<PropertyItemDelegate*>(this));
    } else {
        editor = QItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setMaxLength(kMaxTextLength);
            line->setValidator(new WritableTextValidator(line));
        }
    }
    if (editor)
        editor->setFocusPolicy(Qt::StrongFocus);
    return editor;
}

QWidget* PropertyItemDelegate::createBooleanEditor(QWidget* parent, const QModelIndex& index) const
{
    PropertyItemBase* item = m_sel->itemForIndex(index);
    if (!item || item->editorFactory() || index.data(Qt::EditRole).typeId() != QMetaType::Bool)
        return nullptr;
    auto* editor = new BooleanWidget(parent);
    editor->setFocusPolicy(Qt::StrongFocus);
    return editor;
}

// m_loadingEditor is set only while the base class loads the value, so that eventFilter can ignore
// a close sent from within the load.
void PropertyItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // Some editors end the edit when their choice changes; loading them is no choice.
    m_loadingEditor = editor;
    QItemDelegate::setEditorData(editor, index);
    m_loadingEditor = nullptr;
    // Read back from the editor, not from the model: whatever the editor changes while loading,
    // such as a text cut to its maximum length, is then part of the stamp and does not count as an
    // edit.
    editor->setProperty(kLoadedValue, editorValue(editor));
}

void PropertyItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // A carrier holds a choice made before it was loaded (the chosen file):
    // that choice always counts.
    if (!qobject_cast<AutoCloseWidget*>(editor)) {
        // If objects disagree and the editor was loaded empty, leaving it empty matches the stamp
        // and writes nothing, while typing a name differs and is committed. Typing and then
        // restoring the loaded text writes nothing either.
        const QVariant loaded = editor->property(kLoadedValue);
        if (loaded.isValid() && editorValue(editor) == loaded)
            return;
    }
    QItemDelegate::setModelData(editor, model, index);
}

void PropertyItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                const QModelIndex& index) const
{
    if (!editor)
        return;
    if (editor->parentWidget()) {
        QItemDelegate::updateEditorGeometry(editor, option, index);
        return;
    }
    // A window of its own (the palette editor) opens just above the cell.
    if (!m_parentWidget)
        return;
    // The cell's rectangle is relative to the parent, so it is mapped to the screen for a
    // top-level window: a cell whose top is at 100 puts the window at 84 in parent coordinates.
    editor->move(m_parentWidget->mapToGlobal(QPoint(option.rect.left(), option.rect.top() - 16)));
    if (IPaletteEditor* palette = asPaletteEditor(editor))
        palette->restoreSize();
}

// The commit must come first, because the view reads the value out of the editor, which
// closeEditor tells it to release. NoHint keeps the view from opening the next cell's editor.
void PropertyItemDelegate::commitAndClose(QWidget* editor)
{
    emit commitData(editor);
    emit closeEditor(editor, NoHint);
}

// Needs an editor for which asPaletteEditor is not null. Returning true swallows the event, false
// lets the editor handle it; as long as closing is not allowed, Escape and a cancel end nothing
// here.
bool PropertyItemDelegate::filterPaletteEditor(QWidget* editor, QEvent* event)
{
    IPaletteEditor* palette = asPaletteEditor(editor);
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        if (!palette->isClosingAllowed())
            return false;
        palette->reject();
        return true;
    }
    // Not tied to an event type: whichever event arrives after the user cancelled ends the edit,
    // without a commit.
    if (palette->userCanceled()) {
        if (!palette->isClosingAllowed())
            return false;
        emit closeEditor(editor, NoHint);
        return true;
    }
    if (event->type() == QEvent::Close) {
        // Closed by neither button, for instance from the title bar: treated as a cancel, and the
        // close event itself is swallowed.
        if (!palette->userHitOkOrCancel()) {
            if (!palette->isClosingAllowed())
                return false;
            palette->reject();
            emit closeEditor(editor, NoHint);
            return true;
        }
        // Closed by its OK: the chosen colours are the edit.
        commitAndClose(editor);
        return false;
    }
    // Switching to another window leaves the palette open, whereas eventFilter commits and closes
    // other editors then.
    if (event->type() == QEvent::WindowDeactivate)
        return false;
    return QItemDelegate::eventFilter(editor, event);
}

bool PropertyItemDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* editor = qobject_cast<QWidget*>(object);
    if (!editor)
        return false;
    if (asPaletteEditor(editor))
        return filterPaletteEditor(editor, event);
    if (event->type() == QEvent::Close || event->type() == QEvent::WindowDeactivate) {
        // A close or deactivation during loading is passed on without a commit, since the user has
        // chosen nothing yet.
        if (editor == m_loadingEditor)
            return false;
        commitAndClose(editor);
        return false;
    }
    return QItemDelegate::eventFilter(object, event);
}

void PropertyItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    Q_ASSERT_X(index.isValid(), "PropertyItemDelegate::paint", "index.isValid()");
    const QVariant value = index.data(Qt::DisplayRole);
    if (value.typeId() == QMetaType::QString) {
        // A long text (a text effect's message) is laid out only as far as
        // the cell can show it: a character is a pixel wide at the least.
        const QString text = value.toString();
        // In a cell 100 pixels wide, a text of 500 characters is cut to 101, still enough to
        // overfill the cell. If the last one kept is the first half of a surrogate pair, 100
        // remain, so no pair is split.
        int room = option.rect.width() + 1;
        if (text.size() > room) {
            if (text.at(room - 1).isHighSurrogate())
                --room;
            // Applies the index's own font, alignment and colours, as the base class does in its
            // paint, so shortened texts look like the others.
            const QStyleOptionViewItem shown = setOptions(index, option);
            painter->save();
            drawBackground(painter, shown, index);
            drawDisplay(painter, shown, shown.rect, text.left(room));
            drawFocus(painter, shown, shown.rect);
            painter->restore();
            return;
        }
    }
    if (value.typeId() != QMetaType::QImage) {
        QItemDelegate::paint(painter, option, index);
        return;
    }
    const QImage image = value.value<QImage>();
    if ((option.state & QStyle::State_Selected) && option.showDecorationSelected) {
        // The highlight follows the cell's state: Disabled unless enabled, then Active or Inactive
        // depending on whether the window has the focus.
        QPalette::ColorGroup group = QPalette::Disabled;
        if (option.state & QStyle::State_Enabled)
            group = (option.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
        painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
    } else {
        const QVariant background = index.data(Qt::BackgroundRole);
        if (background.canConvert<QColor>() && background.value<QColor>().isValid())
            painter->fillRect(option.rect, background.value<QColor>());
    }
    // The image is not scaled: 12 pixels high in a cell of 20 it starts 4 below the top, and 30
    // high it starts 5 above it.
    painter->drawImage(QPoint(option.rect.left(), option.rect.top() + (option.rect.height() - image.height()) / 2),
                       image);
    drawFocus(painter, option, option.rect);
}
