// The property model face of the effect selection: which rows the selected
// effects get, how their properties merge by name, and how an edit becomes
// one undoable step.
#include "effectselection.h"

#include "colorlib/palettelibrary.h"
#include "effects/effect.h"
#include "effects/whitewasheffect.h"
#include "effectstaticpropertyitem.h"
#include "map/nodeaddresseditwidget.h"
#include "propertyeditorwidgets.h"
#include "propertyitem.h"
#include "propertytable.h"
#include "propertytablewidget.h"
#include "selectionmanager.h"
#include "shell/preferences.h"
#include "shows/show.h"
#include "undo/undomanager.h"
#include "widgetfactory.h"
#include "zqcolorpicker/zqcolorpickertranslator.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMetaProperty>
#include <QSpinBox>
#include <QTimer>

// One property as the merge found it, with every effect that shows it. A
// merged row is bound to the record's effect list.
struct EffectSelection::Record
{
    // The merge key: effects whose property has this same name share one record, whatever their
    // class. It also goes to the row as the property to read and write, while displayName is only
    // the label.
    QString name;
    QString displayName;
    QString toolTip;
    // This flag, like the label, tool tip, kind and limits, is taken from the effect the record
    // was created for. Effects that join later only add themselves to the list below.
    bool editable = true;
    QList<Effect*> effects;
    int kind = Effect::EditDefault;
    QVariant minimum;
    QVariant maximum;
};

// The editor factories every row shares, one per kind.
struct EffectSelection::Factories
{
    ScreenPosWidgetFactory screenPos;
    AngleValueWidgetFactory angle;
    PositiveIntegerAndZeroWidgetFactory positiveIntegerAndZero;
    IntegerWidgetFactory integer;
    FloatWidgetFactory floating;
    PositiveFloatAndZeroWidgetFactory positiveFloatAndZero;
    OneBasedWidgetFactory oneBased;
    PositiveNegativeOneFloatWidgetFactory positiveNegativeOneFloat;
    PositiveAngleWidgetFactory positiveAngle;
    HsvValuesWidgetFactory hsvValues;
    PositiveIntegerWidgetFactory positiveInteger;
    PercentageValueWidgetFactory percentage;
    ColorPickerWidgetFactory colorPicker;
    ColorListPickerWidgetFactory colorListPicker;
    EffectTimeWidgetFactory effectTime{0.0};
    // Kept for its kind; no row chooses it.
    PositiveEffectTimeWidgetFactory positiveEffectTime;
    TimeWidgetFactory time;
    ImageDimensionWidgetFactory imageDimension;
    // The choice boxes are handed to a row as both editor and translater, so one object offers the
    // texts and converts between text and stored value. The order of the texts matters, since it
    // is all the factory is told about the choices.
    ComboBoxWidgetFactory hueSaturationBrightness{{QObject::tr("Hue"), QObject::tr("Saturation"),
                                                   QObject::tr("Brightness")}};
    ComboBoxWidgetFactory sineSquareSawtooth{{QObject::tr("Sine"), QObject::tr("Square"), QObject::tr("Sawtooth")}};
    ComboBoxWidgetFactory fadeInFadeOut{{QObject::tr("Fade In"), QObject::tr("Fade Out")}};
    ComboBoxWidgetFactory noneScaleReplaceOffset{
        {QObject::tr("None"), QObject::tr("Scale"), QObject::tr("Replace"), QObject::tr("Offset")}};
    ComboBoxWidgetFactory clipExpand{{QObject::tr("Clip"), QObject::tr("Expand")}};
    FontWidgetFactory font;
    ImageFileDialogWidgetFactory imageFile;
    VideoFileDialogWidgetFactory videoFile;
    // The theme list is read once, when the selection constructs its factories.
    ComboBoxWidgetFactory whiteWashTheme{WhiteWashEffect::themeList()};
};

// ---------------------------------------------------------------- delegate

EffectSelectionItemDelegate::EffectSelectionItemDelegate(EffectSelection* selection)
    : PropertyItemDelegate(selection, selection)
{
}

QWidget* EffectSelectionItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                                   const QModelIndex& index) const
{
    // The boolean editor gets the first try. A null result means the row is not its concern, and
    // the shared delegate then picks the editor.
    if (QWidget* editor = createBooleanEditor(parent, index))
        return editor;
    return PropertyItemDelegate::createEditor(parent, option, index);
}

// ---------------------------------------------------------------- construction

EffectSelection::EffectSelection(QObject* parent)
    : PropertyModel(parent), m_factories(new Factories), m_manager(SelectionManager::Instance())
{
    connect(this, &EffectSelection::reloadFavoriteColors, &m_factories->colorPicker,
            &ColorPickerWidgetFactory::reloadFavoriteColors);
    connect(this, &EffectSelection::reloadFavoriteColors, &m_factories->colorListPicker,
            &ColorListPickerWidgetFactory::reloadFavoriteColors);
    m_delegate = new EffectSelectionItemDelegate(this);
    // A changed preference changes which rows there are, never what the
    // table shows: another page's selection may be in it.
    connect(Preferences::Instance(), &Preferences::prefsChanged, this, &EffectSelection::rebuildRows);
    // Nothing is selected yet, so this builds just the general rows, and updateModel takes its
    // default-model branch. That matters because the table learns of this model and its delegate
    // only at the end of the constructor.
    rebuildPropertyList();
    m_repaintTimer = new QTimer(this);
    connect(m_repaintTimer, &QTimer::timeout, this, &EffectSelection::handleTimeout);
    // A tick every 33 ms gives about 30 repaint requests a second, and handleTimeout drops them
    // while nothing is selected.
    m_repaintTimer->start(33);
    PropertyTable::Instance()->setEffectSelectionModel(this, m_delegate);
}

EffectSelection::~EffectSelection()
{
    unbindShow();
    // Another selection may have become the current one since, and that one must stay in place.
    if (m_manager->selection() == this)
        m_manager->setSelection(nullptr);
    // The rows refer to the records and lists.
    m_root.reset();
}

QAbstractItemDelegate* EffectSelection::itemDelegate() const { return m_delegate; }

PropertyItemBase* EffectSelection::rootItem() const { return m_root.get(); }

QString EffectSelection::undoText() const { return tr("Set Effect Selection Properties"); }

void EffectSelection::handleTimeout()
{
    if (!m_selected.isEmpty())
        emit activeEffectsNeedRepaint();
}

// ---------------------------------------------------------------- rows

void EffectSelection::setWidgetFactory(PropertyItem<Effect>* row, int kind)
{
    // Kinds outside 1 to 28 leave the row as it was constructed, so a caller may pass a property's
    // kind on without checking it first.
    if (!row || kind < 1 || kind > 28)
        return;
    Factories& f = *m_factories;
    switch (kind) {
    case Effect::EditColorPicker:
        row->setEditorFactory(&f.colorPicker);
        // For colours the editor and the translater are separate objects, so both are set here.
        // The palette kind below does the same with the palette library, while the kinds using
        // setEditorAndTranslater get both from one factory.
        row->setColorTranslater(ZqColorPickerLib::ZqColorPickerTranslator::Instance());
        break;
    case Effect::EditColorListPicker:
        row->setEditorFactory(&f.colorListPicker);
        row->setTranslater(PaletteLibrary::Instance());
        break;
    case Effect::EditAngleValue: row->setEditorFactory(&f.angle); break;
    case Effect::EditPercentageValue: row->setEditorFactory(&f.percentage); break;
    case Effect::EditEffectTime: row->setEditorAndTranslater(&f.effectTime); break;
    case Effect::EditTime: row->setEditorAndTranslater(&f.time); break;
    case Effect::EditImageDimension: row->setEditorAndTranslater(&f.imageDimension); break;
    case Effect::EditPositiveInteger: row->setEditorFactory(&f.positiveInteger); break;
    case Effect::EditScreenPos: row->setEditorFactory(&f.screenPos); break;
    case Effect::EditPositiveIntegerAndZero: row->setEditorFactory(&f.positiveIntegerAndZero); break;
    case Effect::EditPositiveFloatAndZero: row->setEditorFactory(&f.positiveFloatAndZero); break;
    case Effect::EditOneBased: row->setEditorAndTranslater(&f.oneBased); break;
    case Effect::EditPositiveNegativeOneFloat: row->setEditorFactory(&f.positiveNegativeOneFloat); break;
    case Effect::EditPositiveAngle: row->setEditorFactory(&f.positiveAngle); break;
    case Effect::EditHsvValues: row->setEditorFactory(&f.hsvValues); break;
    case Effect::EditClipExpand: row->setEditorAndTranslater(&f.clipExpand); break;
    case Effect::EditHueSaturationBrightness: row->setEditorAndTranslater(&f.hueSaturationBrightness); break;
    case Effect::EditSineSquareSawtooth: row->setEditorAndTranslater(&f.sineSquareSawtooth); break;
    case Effect::EditFadeInFadeOut: row->setEditorAndTranslater(&f.fadeInFadeOut); break;
    case Effect::EditNoneScaleReplaceOffset: row->setEditorAndTranslater(&f.noneScaleReplaceOffset); break;
    case Effect::EditImageFile: row->setEditorAndTranslater(&f.imageFile); break;
    case Effect::EditVideoFile: row->setEditorAndTranslater(&f.videoFile); break;
    case Effect::EditFont: row->setEditorAndTranslater(&f.font); break;
    case Effect::EditInteger: row->setEditorFactory(&f.integer); break;
    case Effect::EditFloat: row->setEditorFactory(&f.floating); break;
    case Effect::EditWhiteWashTheme: row->setEditorAndTranslater(&f.whiteWashTheme); break;
    default: break; // 24 and 25: the value type's own editor
    }
}

EffectSelection::Record* EffectSelection::newRecord(Effect* effect, const QString& name)
{
    auto record = std::make_unique<Record>();
    record->name = name;
    record->displayName = effect->displayNameForProperty(name);
    record->toolTip = effect->toolTipForProperty(name);
    record->editable = effect->isPropertyEditable(name);
    record->effects.append(effect);
    record->kind = effect->widgetFactoryForProperty(name);
    record->minimum = effect->minValueForProperty(name);
    record->maximum = effect->maxValueForProperty(name);
    // The vector owns the record and the caller gets a plain pointer. Each record has its own heap
    // allocation, so the pointer survives growth of the vector; it ends when rebuildRows clears
    // the records.
    m_records.push_back(std::move(record));
    return m_records.back().get();
}

namespace {
// The properties an effect shows, its own class first, each class's own
// properties in declaration order; the base QObject's are left out.
QStringList shownProperties(Effect* effect)
{
    QStringList names;
    // The walk goes from the effect's own class up through its bases. It stops by class name at
    // QObject, which keeps objectName out of the table.
    for (const QMetaObject* meta = effect->metaObject(); meta && qstrcmp(meta->className(), "QObject") != 0;
         meta = meta->superClass()) {
        // propertyOffset is the index of the first property this class declares itself. With three
        // inherited properties and two own ones the offset is 3 and the count 5, so indexes 3 and
        // 4 are visited. Starting at 0 would list inherited properties again at each level.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QString name = QString::fromLatin1(meta->property(i).name());
            if (effect->shouldDisplayProperty(name))
                names.append(name);
        }
    }
    return names;
}
} // namespace

// Groups the properties twice in one pass: by name over all effects, and by name within each
// effect type. Take A1 and A2 of type A showing Speed, and B1 of type B showing Speed and Color.
// byName gets Speed (A1, A2, B1) and Color (B1); byType gets Speed (A1, A2) for A, and Speed (B1)
// and Color (B1) for B. That makes five records, since the two groupings never share one.
void EffectSelection::buildPropertyNameHash(QList<Record*>& byName, QStringList& typeOrder,
                                            QHash<QString, QList<Record*>>& byType)
{
    QHash<QString, Record*> nameIndex;
    for (Effect* effect : m_rowEffects) {
        if (!effect)
            continue;
        const QStringList names = shownProperties(effect);
        for (const QString& name : names) {
            if (Record* record = nameIndex.value(name)) {
                // Only the effect list grows. If the first effect gives a maximum of 10 and this
                // one 20, the merged row keeps 10, so the order of the selection decides the
                // limits and the editor.
                record->effects.append(effect);
            } else {
                Record* created = newRecord(effect, name);
                nameIndex.insert(name, created);
                byName.append(created);
            }
        }
        const QString type = effect->effectTypeName();
        // The first effect of a type decides which rows the type gets. typeOrder remembers when
        // each type was first met, because a QHash has no dependable order to build the table
        // from.
        if (!byType.contains(type)) {
            QList<Record*> records;
            for (const QString& name : names)
                records.append(newRecord(effect, name));
            byType.insert(type, records);
            typeOrder.append(type);
        } else {
            // value() returns a copy of the list, but the copy holds the same record pointers, so
            // appending here reaches the stored records.
            for (Record* record : byType.value(type))
                record->effects.append(effect);
        }
    }
}

void EffectSelection::appendMergedRow(PropertyItem<Effect>* root, Record* record)
{
    // The row works on the record's own effect list, so the record has to outlive the row.
    // rebuildRows and the destructor both drop the rows first for that reason.
    auto* row = new EffectStaticPropertyItem<Effect, QVariant>(record->displayName, record->name, root,
                                                               record->effects, record->editable, record->toolTip,
                                                               record->minimum, record->maximum);
    setWidgetFactory(row, record->kind);
    root->appendChild(row);
}

void EffectSelection::rebuildPropertyList()
{
    // The rows must be ready before updateModel shows this model in the table. A changed
    // preference calls rebuildRows alone and so leaves the table's choice of model untouched.
    rebuildRows();
    updateModel();
}

void EffectSelection::rebuildRows()
{
    // The reset has to open before the first row is destroyed, as views may hold indexes into the
    // old rows until then. Everything up to endResetModel may leave the model half built.
    beginResetModel();
    m_root.reset();
    m_records.clear();
    // The rows refer to this copy and not to m_selected, so the selection can change without
    // altering the list under existing rows. They follow it at the next rebuild.
    m_rowEffects = m_selected;
    m_root = std::make_unique<PropertyItem<Effect>>(QStringLiteral("Root"), nullptr, m_rowEffects, QString(),
                                                    QVariant(), QVariant());
    PropertyItem<Effect>* root = m_root.get();
    QList<Effect*>& list = m_rowEffects;

    // Starting from true means an empty selection counts as all modifiers and gets no repeat or
    // fade rows. A single effect that is not a modifier is enough to turn this false and bring the
    // fade rows in, even among modifiers.
    bool allModifiers = true;
    bool anyRepeat = false;
    for (Effect* effect : list) {
        if (!effect)
            continue;
        allModifiers = allModifiers && effect->isModifierEffect();
        anyRepeat = anyRepeat || effect->hasRepeat();
    }
    // With one effect, start, duration and end edits use the pushing commands; with two or more
    // they use the plain ones. The lambdas below copy this flag because they run long after this
    // method returns, so a changed selection size takes effect through a rebuild.
    const bool single = list.size() == 1;
    Factories& f = *m_factories;
    using TextRow = StaticPropertyItem<Effect, QString>;
    using FrameRow = StaticPropertyItem<Effect, qint64>;
    using IntRow = StaticPropertyItem<Effect, int>;

    // These two helpers capture locals by reference, which is fine as they are called only within
    // this method. The getter and command factory passed to them are moved into the row and must
    // not refer to locals.
    auto frameRow = [&](const QString& name, const QString& tip, FrameRow::Getter getter,
                        FrameRow::CommandFactory factory) {
        auto* row = new FrameRow(name, root, list, tip, QVariant(), QVariant(), std::move(getter), std::move(factory));
        row->setEditorAndTranslater(&f.effectTime);
        root->appendChild(row);
    };
    auto colorRow = [&](const QString& name, const QString& tip, TextRow::Getter getter,
                        TextRow::CommandFactory factory) {
        auto* row = new TextRow(name, root, list, tip, QVariant(), QVariant(), std::move(getter), std::move(factory));
        setWidgetFactory(row, Effect::EditColorPicker);
        root->appendChild(row);
    };

    // The preference is read at build time; the rebuild on prefsChanged is what makes this row
    // come and go. It is given a getter but no command factory, as are the effect type and heading
    // rows.
    if (Preferences::Instance()->showDebugProperties())
        root->appendChild(new TextRow(tr("Uid"), root, list, QString(), QVariant(), QVariant(), &Effect::uid));
    root->appendChild(new TextRow(tr("Effect Type"), root, list, tr("Name of effect type"), QVariant(), QVariant(),
                                  &Effect::effectTypeName));
    frameRow(tr("Start"), tr("Start time of effect on the timeline (DD:HH:MM:SS)."), &Effect::startFrame,
             [single](Effect& e, QObject* parent, const qint64& v) {
                 return single ? e.createSetEffectStartFrameWithPushingCommand(parent, v)
                               : e.createSetEffectStartFrameCommand(parent, v);
             });
    frameRow(tr("Duration"), tr("Duration of effect on the timeline (DD:HH:MM:SS)."), &Effect::duration,
             [single](Effect& e, QObject* parent, const qint64& v) {
                 return single ? e.createSetEffectDurationWithPushingCommand(parent, v)
                               : e.createSetEffectDurationCommand(parent, v);
             });
    frameRow(tr("End"), tr("End time of effect on the timeline (DD:HH:MM:SS)."), &Effect::durationEnd,
             [single](Effect& e, QObject* parent, const qint64& v) {
                 return single ? e.createSetEffectDurationEndWithPushingCommand(parent, v)
                               : e.createSetEffectDurationEndCommand(parent, v);
             });
    // Repeat needs one effect that is not a modifier and one that has a repeat; these may be two
    // different effects.
    if (!allModifiers && anyRepeat) {
        auto* repeat = new IntRow(tr("Repeat"), root, list,
                                  tr("The number of times to repeat the effect within the duration."), QVariant(),
                                  QVariant(), &Effect::effectRepeat,
                                  [](Effect& e, QObject* parent, const int& v) {
                                      return e.createSetEffectRepeatCommand(parent, v);
                                  });
        repeat->setEditorFactory(&f.positiveInteger);
        root->appendChild(repeat);
    }
    if (!allModifiers) {
        frameRow(tr("Fade In"),
                 tr("Duration of fade in from the color selected in the Fade In Color property (DD:HH:MM:SS)."),
                 &Effect::fadeIn, [](Effect& e, QObject* parent, const qint64& v) {
                     return e.createSetEffectFadeInCommand(parent, v);
                 });
        colorRow(tr("Fade In Color"), tr("Color to fade in from, using the duration set in the Fade In property."),
                 &Effect::fadeInColor, [](Effect& e, QObject* parent, const QString& v) {
                     return e.createSetEffectFadeInColorCommand(parent, v);
                 });
        frameRow(tr("Fade Out"),
                 tr("Duration of fade out to the color selected in the Fade Out Color property (DD:HH:MM:SS)."),
                 &Effect::fadeOut, [](Effect& e, QObject* parent, const qint64& v) {
                     return e.createSetEffectFadeOutCommand(parent, v);
                 });
        colorRow(tr("Fade Out Color"), tr("Color to fade out to, using the duration set in the Fade Out property."),
                 &Effect::fadeOutColor, [](Effect& e, QObject* parent, const QString& v) {
                     return e.createSetEffectFadeOutColorCommand(parent, v);
                 });
    }
    // The minimum is 1 because it is stated in the counting the cell shows, which the one-based
    // factory set below provides. No upper limit is given.
    auto* rowRow = new IntRow(tr("Row"), root, list, tr("Timeline row to which the effect is assigned."), kFirstRow,
                              QVariant(), &Effect::row, [](Effect& e, QObject* parent, const int& v) {
                                  return e.createSetEffectRowCommand(parent, v);
                              });
    setWidgetFactory(rowRow, Effect::EditOneBased);
    root->appendChild(rowRow);

    if (!list.isEmpty()) {
        QList<Record*> byName;
        QStringList typeOrder;
        QHash<QString, QList<Record*>> byType;
        buildPropertyNameHash(byName, typeOrder, byType);
        // With two or more types the table shows the merged rows first and then a section per
        // type. For types A (Speed) and B (Speed, Color) that is All Properties, Speed, Color, A
        // Properties, Speed, B Properties, Speed, Color. With one type both groupings would give
        // the same rows, so its records are listed once without a heading.
        if (typeOrder.size() >= 2) {
            root->appendChild(new TextRow(tr("All Properties"), root, list, QString(), QVariant(), QVariant(),
                                          &Effect::effectTypeName));
            for (Record* record : byName)
                appendMergedRow(root, record);
            for (const QString& type : typeOrder) {
                root->appendChild(new TextRow(tr("%1 Properties").arg(type), root, list, QString(), QVariant(),
                                              QVariant(), &Effect::effectTypeName));
                for (Record* record : byType.value(type))
                    appendMergedRow(root, record);
            }
        } else if (!typeOrder.isEmpty()) {
            for (Record* record : byType.value(typeOrder.first()))
                appendMergedRow(root, record);
        }
    }
    endResetModel();
}

void EffectSelection::updateModel()
{
    PropertyTable* table = PropertyTable::Instance();
    if (m_selected.isEmpty()) {
        // With nothing left to edit, a focused input field gives up the focus before the table
        // changes its model. The node address editor is exempt and keeps it.
        QWidget* focus = QApplication::focusWidget();
        const bool editing = focus && !qobject_cast<NodeAddressEditWidget*>(focus)
                             && (qobject_cast<QComboBox*>(focus) || qobject_cast<QDoubleSpinBox*>(focus)
                                 || qobject_cast<QSpinBox*>(focus) || qobject_cast<QLineEdit*>(focus)
                                 || qobject_cast<EffectPropertyEditWidget*>(focus));
        if (editing)
            focus->clearFocus();
        table->showDefaultModel();
    } else {
        table->showEffectSelectionModel();
    }
    m_manager->updateSelectionState();
    // This empty reset makes attached views read the rows again, also when updateModel is called
    // without a rebuild before it.
    beginResetModel();
    endResetModel();
}

void EffectSelection::handleEffectPropertiesChanged()
{
    announceAllCellsChanged();
    // A choice box's edit can change which rows there are (a theme).
    QWidget* focus = QApplication::focusWidget();
    // The view may not exist yet, so it is tested for null before use.
    const QWidget* table = PropertyTable::Instance()->existingView();
    // Other editors get only the cell announcement above, because a rebuild resets the model and a
    // view drops its open editors on a reset.
    if (qobject_cast<QComboBox*>(focus) && table && table->isAncestorOf(focus))
        rebuildPropertyList();
}

bool EffectSelection::setData(const QModelIndex& index, const QVariant& value, int role)
{
    int subIndex = 0;
    PropertyItemBase* item = itemForIndex(index, &subIndex);
    // Writes are refused when nothing is selected, even if rows still exist, and for any cell but
    // an editable one in column 1, the value column.
    if (m_selected.isEmpty() || !item || role != Qt::EditRole || index.column() != 1
        || !(item->valueFlags() & Qt::ItemIsEditable))
        return false;
    // A palette the value makes (the palette cell's colours, a theme's)
    // belongs to this step.
    UndoManager::Edit edit;
    MacroCommand* command = item->createCommand(this, subIndex, value);
    // A theme command runs its palette and fade changes as its own parts, so
    // the edit stays one step.
    QString text = undoText();
    // A macro with exactly one command takes over that command's own description, so the undo text
    // names the actual change. With three commands, say, the general text stays.
    if (command->commandCount() == 1)
        text = command->commandList().first()->description();
    command->setDescription(text);
    // The result is kept because the macro may be deleted next. A failed or empty macro is of no
    // use for undo and goes; a successful one with commands must stay alive. An empty macro that
    // reports success still returns true.
    const bool ok = command->execute();
    if (!ok || command->commandCount() == 0)
        delete command;
    return ok;
}
