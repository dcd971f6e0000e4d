/*
 * Turns one player configuration into rows for a table, and edits of those rows into changes of
 * the configuration. rebuildPropertyList makes the rows: a play row and, when an effect is played,
 * an effect row and the parameter rows that buildPropertyNameHash gathers and appendRow creates.
 * The rows borrow the shared editor factories and the configuration list, so both have to outlive
 * them. setData commits an edit and queues a rebuild, while the configuration's changed signal
 * only has the cells read again.
 */
#include "projectbrxconfigurationmodel.h"

#include "briselconfiguration.h"
#include "brxeffect.h"
#include "brxstaticpropertyitem.h"
#include "colorlib/palettelibrary.h"
#include "projectbrxconfigurationmodelitemdelegate.h"
#include "selection/propertyitem.h"
#include "selection/widgetfactory.h"
#include "shell/preferences.h"
#include "undo/undomanager.h"
#include "zqcolorpicker/zqcolorpickertranslator.h"

#include <QMetaProperty>

namespace {
QStringList playTypeChoices()
{
    QStringList choices;
    // Both ends belong to the list here, whereas effectTypeChoices stops short of its end marker,
    // Undefined. The texts follow the enum's order because a combo box choice is known by its
    // index.
    for (int type = BriselConfiguration::Nothing; type <= BriselConfiguration::Effect; ++type)
        choices.append(BriselConfiguration::playTypeToString(type));
    return choices;
}

QStringList effectTypeChoices()
{
    QStringList choices;
    for (int type = BrxEffect::FixedColor; type < BrxEffect::Undefined; ++type)
        choices.append(BrxEffect::BrxEffectTypeToString(BrxEffect::BrxEffectType(type)));
    return choices;
}

// A value an editor hands back may come in another type than the stored one
// (a choice's index for a text): compare in the stored type.
bool sameValue(const QVariant& edited, const QVariant& current)
{
    QVariant converted = edited;
    // An invalid current value has no type to convert to, so the edit is then compared as it came.
    // For example, an edited text "5" against a stored int 5 is converted to int 5 and counts as
    // unchanged.
    if (current.isValid() && converted.metaType() != current.metaType() && converted.canConvert(current.metaType()))
        converted.convert(current.metaType());
    return converted == current;
}

using IntRow = StaticPropertyItem<BriselConfiguration, int>;
} // namespace

// The editor factories the rows share, one per editor kind.
struct ProjectBrxConfigurationModel::Factories
{
    AngleValueWidgetFactory angle;
    OneBasedWidgetFactory oneBased;
    PositiveIntegerAndZeroWidgetFactory positiveIntegerAndZero;
    PositiveFloatAndZeroWidgetFactory positiveFloatAndZero;
    PositiveNegativeOneFloatWidgetFactory positiveNegativeOneFloat;
    PositiveAngleWidgetFactory positiveAngle;
    HsvValuesWidgetFactory hsvValues;
    PositiveIntegerWidgetFactory positiveInteger;
    NonEffectColorPickerWidgetFactory colorPicker;
    NonEffectColorListPickerWidgetFactory colorListPicker;
    PercentageValueWidgetFactory percentage;
    EffectTimeWidgetFactory effectTime{0.0};
    TimeWidgetFactory time;
    ImageDimensionWidgetFactory imageDimension;
    ColorTemperatureWidgetFactory colorTemperature;
    // A choice is known by its position, so index 0 is Hue, 1 is Saturation and 2 is Brightness,
    // and the order of the texts matters. The texts are translated once, when the model is
    // constructed.
    ComboBoxWidgetFactory component{{ProjectBrxConfigurationModel::tr("Hue"), ProjectBrxConfigurationModel::tr("Saturation"),
                                     ProjectBrxConfigurationModel::tr("Brightness")}};
    ComboBoxWidgetFactory fade{{ProjectBrxConfigurationModel::tr("Fade In"), ProjectBrxConfigurationModel::tr("Fade Out")}};
    ComboBoxWidgetFactory playType{playTypeChoices()};
    ComboBoxWidgetFactory effectType{effectTypeChoices()};
    // The index is the white effect's mode text.
    ComboBoxWidgetFactory whiteMode{{ProjectBrxConfigurationModel::tr("RGB"), ProjectBrxConfigurationModel::tr("Wyra")}};
};

ProjectBrxConfigurationModel::ProjectBrxConfigurationModel(QObject* parent)
    : PropertyModel(parent),
      m_factories(std::make_unique<Factories>())
{
    m_delegate = new ProjectBrxConfigurationModelItemDelegate(this);
    // A preferences change builds the rows anew instead of only having the cells read again.
    connect(Preferences::Instance(), &Preferences::prefsChanged, this,
            &ProjectBrxConfigurationModel::rebuildPropertyList);
    // No configuration is set yet, so this first pass leaves the model without a root item.
    rebuildPropertyList();
}

ProjectBrxConfigurationModel::~ProjectBrxConfigurationModel()
{
    // The rows refer to the configuration list; the configuration is ours.
    m_root.reset();
    if (m_configuration) {
        // Deleting the configuration emits destroyed, which would call rebuildPropertyList on a
        // model that is already being torn down. The QPointer test above covers a configuration
        // that was deleted elsewhere before.
        disconnect(m_configuration, nullptr, this, nullptr);
        delete m_configuration.data();
    }
}

bool ProjectBrxConfigurationModel::setConfiguration(BriselConfiguration* configuration)
{
    if (!configuration)
        return false;
    // The same configuration passed again keeps its connections, so one change does not reach the
    // slot twice. Its rows are still built anew below.
    if (m_configuration != configuration) {
        if (m_configuration)
            disconnect(m_configuration, nullptr, this, nullptr);
        m_configuration = configuration;
        connect(configuration, &BriselConfiguration::changed, this,
                &ProjectBrxConfigurationModel::handleEffectPropertiesChanged);
        // Gone from under the table: no row may reach it again.
        connect(configuration, &QObject::destroyed, this, &ProjectBrxConfigurationModel::rebuildPropertyList);
    }
    rebuildPropertyList();
    return true;
}

bool ProjectBrxConfigurationModel::removeConfiguration(BriselConfiguration* configuration)
{
    // The pointer is only tested for null, not compared with the shown configuration.
    if (!configuration)
        return false;
    rebuildPropertyList();
    return true;
}

bool ProjectBrxConfigurationModel::deleteItem()
{
    // The plain pointer keeps hold of the object, because the member is cleared before the object
    // is deleted. Disconnecting first keeps the destroyed signal from starting a further rebuild.
    BriselConfiguration* doomed = m_configuration;
    if (doomed)
        disconnect(doomed, nullptr, this, nullptr);
    // With the member null, the rebuild below drops the old rows and makes no new ones.
    m_configuration = nullptr;
    // The rows go before the configuration they act on.
    rebuildPropertyList();
    delete doomed;
    updateModel();
    // The answer is true even when nothing was shown, since deleting a null pointer does nothing.
    return true;
}

BriselConfiguration* ProjectBrxConfigurationModel::getItem() const
{
    return m_configuration;
}

ProjectBrxConfigurationModelItemDelegate* ProjectBrxConfigurationModel::itemDelegate() const
{
    return m_delegate;
}

PropertyItemBase* ProjectBrxConfigurationModel::rootItem() const
{
    // Null while no configuration is shown.
    return m_root.get();
}

QString ProjectBrxConfigurationModel::undoText() const
{
    return tr("Set Configuration Properties");
}

void ProjectBrxConfigurationModel::updateModel()
{
    // A reset around no change at all: views forget their indexes and read everything again, while
    // the row objects stay the same.
    beginResetModel();
    endResetModel();
}

void ProjectBrxConfigurationModel::handleModelReset()
{
    updateModel();
}

void ProjectBrxConfigurationModel::handleEffectPropertiesChanged()
{
    // Only the cells are announced as changed; which rows exist is settled in rebuildPropertyList.
    announceAllCellsChanged();
}

void ProjectBrxConfigurationModel::buildPropertyNameHash(QHash<QString, BrxHashPropertyItem>& byName,
                                                         QHash<QString, QList<BrxHashPropertyItem>>& byGroup) const
{
    BriselConfiguration* configuration = m_configuration;
    // Both hashes stay as the caller passed them when there is no configuration.
    if (!configuration)
        return;
    const bool playsEffect = configuration->playType() == BriselConfiguration::Effect;
    const BrxEffect* effect = playsEffect ? configuration->effect() : nullptr;
    const QString effectName = effect ? effect->objectName() : QString();
    // For an effect the effect object's properties are listed, otherwise the configuration's own.
    // When the play type is Effect but there is no effect object, the subject is null, the loop
    // below is skipped and an empty group is inserted.
    const QObject* subject = playsEffect ? static_cast<const QObject*>(effect) : configuration;
    QList<BrxHashPropertyItem> group;
    // The most derived class first, each class's own properties in
    // declaration order; QObject's are never shown.
    for (const QMetaObject* meta = subject ? subject->metaObject() : nullptr;
         meta && qstrcmp(meta->className(), "QObject") != 0; meta = meta->superClass()) {
        // Starting at the offset leaves out inherited properties, which are added when the loop
        // reaches their own class. A class directly under QObject with three properties has offset
        // 1 and count 4, so indices 1, 2 and 3 are read and QObject's objectName at index 0 is
        // not.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QString name = QString::fromLatin1(meta->property(i).name());
            // The effect's object name takes part in the choice, so the same property can be shown
            // for one effect and hidden for another. The name is empty when no effect is played.
            if (!BriselConfiguration::shouldDisplayProperty(name, effectName))
                continue;
            BrxHashPropertyItem record;
            record.name = name;
            record.displayName = BriselConfiguration::displayNameForProperty(name);
            record.editorKind = BriselConfiguration::widgetFactoryForProperty(name);
            record.minimum = BriselConfiguration::minValue(name, effectName);
            record.maximum = BriselConfiguration::maxValue(name, effectName);
            record.editable = BriselConfiguration::isPropertyEditable(name);
            record.toolTip = BriselConfiguration::toolTipForProperty(name);
            record.configuration = configuration;
            // If a base class declares the same name again, the most derived record is kept here,
            // because the loop meets that class first. The group takes a record for each
            // declaration.
            if (!byName.contains(name))
                byName.insert(name, record);
            group.append(record);
        }
    }
    // The group is inserted even when it is empty, and it replaces a group the caller already had
    // under this text.
    byGroup.insert(configuration->playTypeString(), group);
}

void ProjectBrxConfigurationModel::setWidgetFactory(PropertyItem<BriselConfiguration>* row, int kind) const
{
    if (!row)
        return;
    // Rows are given plain addresses of these members. The factories sit in one heap object that
    // the model holds from construction on, so the addresses stay valid through every rebuild.
    Factories& f = *m_factories;
    switch (kind) {
    // Colours and palettes take their translater from a shared instance outside the factories, so
    // editor and translater are set separately.
    case Effect::EditColorPicker:
        row->setEditorFactory(&f.colorPicker);
        row->setColorTranslater(ZqColorPickerLib::ZqColorPickerTranslator::Instance());
        break;
    case Effect::EditColorListPicker:
        row->setEditorFactory(&f.colorListPicker);
        row->setTranslater(PaletteLibrary::Instance());
        break;
    case Effect::EditAngleValue: row->setEditorFactory(&f.angle); break;
    case Effect::EditPercentageValue: row->setEditorFactory(&f.percentage); break;
    // Where setEditorAndTranslater is called, the one factory object serves in both roles.
    case Effect::EditEffectTime: row->setEditorAndTranslater(&f.effectTime); break;
    case Effect::EditTime: row->setEditorAndTranslater(&f.time); break;
    case Effect::EditImageDimension: row->setEditorFactory(&f.imageDimension); break;
    case Effect::EditPositiveInteger: row->setEditorFactory(&f.positiveInteger); break;
    case Effect::EditPositiveIntegerAndZero: row->setEditorFactory(&f.positiveIntegerAndZero); break;
    case Effect::EditPositiveFloatAndZero: row->setEditorFactory(&f.positiveFloatAndZero); break;
    case Effect::EditOneBased: row->setEditorAndTranslater(&f.oneBased); break;
    case Effect::EditPositiveNegativeOneFloat: row->setEditorFactory(&f.positiveNegativeOneFloat); break;
    case Effect::EditPositiveAngle: row->setEditorFactory(&f.positiveAngle); break;
    case Effect::EditHsvValues: row->setEditorFactory(&f.hsvValues); break;
    case Effect::EditHueSaturationBrightness: row->setEditorAndTranslater(&f.component); break;
    case Effect::EditFadeInFadeOut: row->setEditorAndTranslater(&f.fade); break;
    case Effect::EditColorTemperature: row->setEditorAndTranslater(&f.colorTemperature); break;
    case Effect::EditWhiteMode: row->setEditorAndTranslater(&f.whiteMode); break;
    default: break; // the delegate's own editor
    }
}

void ProjectBrxConfigurationModel::appendRow(PropertyItem<BriselConfiguration>* root,
                                             const BrxHashPropertyItem& record)
{
    // The row works on the model's configuration list, not on the pointer in the record, so the
    // list must stay filled for as long as the row exists.
    auto* row = new BRXStaticPropertyItem<BriselConfiguration>(record.displayName, record.name, root,
                                                                m_configurations, record.editable, record.toolTip,
                                                                record.minimum, record.maximum);
    setWidgetFactory(row, record.editorKind);
    root->appendChild(row);
}

void ProjectBrxConfigurationModel::rebuildPropertyList()
{
    // Cleared at the start so that a later edit can queue a rebuild again. A direct call does not
    // cancel one already queued; that one simply runs as well.
    m_rebuildQueued = false;
    beginResetModel();
    // The old rows go before the list they refer to is emptied. Both steps lie inside the reset,
    // so views know that their indexes into the old rows are no longer valid.
    m_root.reset();
    m_configurations.clear();
    // When the configuration's destroyed signal leads here, the QPointer already reads null, so
    // that rebuild ends with no rows.
    if (BriselConfiguration* configuration = m_configuration) {
        m_configurations.append(configuration);
        m_root = std::make_unique<PropertyItem<BriselConfiguration>>(QStringLiteral("Root"), nullptr,
                                                                     m_configurations, QString(), QVariant(),
                                                                     QVariant());
        PropertyItem<BriselConfiguration>* root = m_root.get();
        // This row exists for every play type, since it is the one that switches between them.
        auto* play = new IntRow(
            tr("Play"), root, m_configurations, tr("What the device plays."), QVariant(), QVariant(),
            [](const BriselConfiguration& c) { return int(c.playType()); },
            [](BriselConfiguration& c, QObject* parent, const int& type) {
                // The setter changes nothing itself; it returns a command made for the new value.
                return c.createSetPlayTypeCommand(parent, type);
            });
        play->setEditorAndTranslater(&m_factories->playType);
        root->appendChild(play);
        // Other play types end with the Play row. Switching to or from Effect therefore changes
        // the number of rows, which is why an edit needs a rebuild and not just a refresh of the
        // cells.
        if (configuration->playType() == BriselConfiguration::Effect) {
            auto* effect = new IntRow(
                tr("Effect"), root, m_configurations, tr("Which effect the device plays."), QVariant(), QVariant(),
                [](const BriselConfiguration& c) { return c.effectType(); },
                [](BriselConfiguration& c, QObject* parent, const int& type) {
                    return c.createSetEffectTypeCommand(parent, type);
                });
            effect->setEditorAndTranslater(&m_factories->effectType);
            root->appendChild(effect);
            QHash<QString, BrxHashPropertyItem> byName;
            QHash<QString, QList<BrxHashPropertyItem>> byGroup;
            // The rows are made from the group, because a hash keeps no order; byName is filled
            // along the way but not read here.
            buildPropertyNameHash(byName, byGroup);
            for (const BrxHashPropertyItem& record : byGroup.value(configuration->playTypeString()))
                appendRow(root, record);
        }
    }
    endResetModel();
}

bool ProjectBrxConfigurationModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    int subIndex = 0;
    // Fills subIndex as well, so the comparison below reads the same part of the row's value that
    // the index points to.
    PropertyItemBase* item = itemForIndex(index, &subIndex);
    if (!item || role != Qt::EditRole)
        return false;
    // This comes before the undo edit is opened, so handing back an unchanged value leaves no step
    // behind.
    if (sameValue(value, item->value(Qt::EditRole, subIndex)))
        return false;
    // A palette the edit makes (a chase's first colours, the Palette cell's
    // colours) belongs to its step.
    UndoManager::Edit edit;
    // The undo edit above stays alive until this method returns, so it spans the whole change made
    // by the base class.
    if (!PropertyModel::setData(index, value, role))
        return false;
    // Not at once: the view still holds the editor that made this edit.
    if (!m_rebuildQueued) {
        // Several edits before the event loop runs again share one rebuild: the first sets the
        // flag, the second finds it set, and rebuildPropertyList clears it.
        m_rebuildQueued = true;
        // The call waits for the event loop, and Qt drops it if the model is destroyed before
        // then.
        QMetaObject::invokeMethod(this, &ProjectBrxConfigurationModel::rebuildPropertyList, Qt::QueuedConnection);
    }
    return true;
}
