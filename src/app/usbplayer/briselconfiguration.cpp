/*
 * Holds what a USB player is to play and offers it as XML, as undo commands and as rows of a
 * property table. The effect sits behind a guarded pointer; setEffect() also subscribes to it, so
 * an edit of its parameters comes out as this object's changed(). The play type decides whether
 * the effect counts: property access, saving and loading reach it only while the type is Effect.
 * Loading therefore reads the type first and the effect after it. The static helpers describe a
 * property from its name alone, or with the effect's name.
 */
#include "briselconfiguration.h"

#include "brxcustomwasheffect.h"
#include "brxeffect.h"
#include "brxeffectranges.h"
#include "colorlib/palettelibrary.h"
#include "shows/show.h"
#include "shows/showmodel.h"
#include "undo/setbrxshowcommand.h"
#include "undo/seteffecttypecommand.h"
#include "undo/setplaytypecommand.h"
#include "undo/undomanager.h"
#include "zqcommon/enumcheck.h"

#include <QDebug>
#include <QDomDocument>

namespace {
const QString BRISELCONFIGURATION_ROOT_ELEMENT = QStringLiteral("BriselConfiguration");
const QString BRISELCONFIGURATION_PLAYTYPE_ATTRIBUTE = QStringLiteral("type");
const QString BRXEFFECT_ELEMENT = QStringLiteral("BrxEffect");

// The player forms and the parts of a colour the table never shows.
const char* const HIDDEN_PROPERTIES[] = {"direction", "mode",    "hue",     "color_1",     "color_2", "color_3",
                                         "color_4",   "color_5", "color_6", "color_count", "fade"};

struct DisplayName
{
    const char* property;
    const char* text;
};

// QT_TRANSLATE_NOOP only marks the texts; the tr() in displayNameForProperty() translates them at
// each call. The context here has to stay the class name, under which tr() looks them up.
const DisplayName DISPLAY_NAMES[] = {
    {"reverseEffect", QT_TRANSLATE_NOOP("BriselConfiguration", "Reverse Direction")},
    {"duration", QT_TRANSLATE_NOOP("BriselConfiguration", "Duration")},
    {"color", QT_TRANSLATE_NOOP("BriselConfiguration", "Base Color")},
    {"palette", QT_TRANSLATE_NOOP("BriselConfiguration", "Palette")},
    {"width", QT_TRANSLATE_NOOP("BriselConfiguration", "Width")},
    {"temperature", QT_TRANSLATE_NOOP("BriselConfiguration", "Temperature")},
    {"brightness", QT_TRANSLATE_NOOP("BriselConfiguration", "Brightness")},
    {"UIfade", QT_TRANSLATE_NOOP("BriselConfiguration", "Fade")},
    {"UImode", QT_TRANSLATE_NOOP("BriselConfiguration", "Mode")},
    {"intensity", QT_TRANSLATE_NOOP("BriselConfiguration", "Intensity")},
    {"saturation", QT_TRANSLATE_NOOP("BriselConfiguration", "Saturation")},
};

// Positions in this list are the show indexes: showNameIndex() gives them out and
// createSetShowCommand() takes them back, so both need the same order. The list is built anew at
// each call, so an index holds only until the shows change.
QStringList showNames()
{
    QStringList names;
    for (const Show* show : ShowModel::Instance()->listShows())
        names.append(show->name());
    return names;
}
} // namespace

BriselConfiguration::BriselConfiguration(QObject* parent)
    : ControllerConfiguration(parent),
      m_name(std::make_unique<QString>(tr("New Configuration")))
{
    const QStringList shows = showNames();
    // Show1 fills in while there is no show; showNameIndex() answers -1 for it until a show of
    // that name exists.
    m_showName = shows.isEmpty() ? QStringLiteral("Show1") : shows.first();
    // The play type is still Nothing, so this first effect is neither saved nor reached through
    // property() until the type becomes Effect.
    setEffect(createBrxEffect(this, 0));
}

BriselConfiguration::~BriselConfiguration() = default;

BriselConfiguration& BriselConfiguration::operator=(const BriselConfiguration& other)
{
    if (this == &other)
        return *this;
    *m_name = *other.m_name;
    m_showName = other.m_showName;
    // Going through setEffect() makes edits of the copy raise this object's changed(). Sharing the
    // other's effect instead would tie both configurations to one set of parameters.
    if (other.m_effect)
        setEffect(other.m_effect->duplicate(this));
    m_playType = other.m_playType;
    m_uid = other.m_uid;
    return *this;
}

BrxEffect* BriselConfiguration::effect() const
{
    return m_effect;
}

int BriselConfiguration::effectType() const
{
    return m_effect ? int(m_effect->effectType()) : -1;
}

void BriselConfiguration::setEffect(BrxEffect* effect)
{
    m_effect = effect;
    watchEffect(effect);
}

void BriselConfiguration::watchEffect(BrxEffect* effect)
{
    if (!effect)
        return;
    // The same effect can be set again, by undo and redo for instance; the unique connection keeps
    // one edit from raising changed() twice.
    connect(effect, &BrxEffect::effectParamsChanged, this, &BriselConfiguration::handleEffectChanged,
            Qt::UniqueConnection);
    // Qt clears guarded pointers before it sends destroyed, so when the current effect dies,
    // whoever reacts to changed() finds effect() null and not a dying object.
    connect(effect, &QObject::destroyed, this, &BriselConfiguration::handleEffectChanged, Qt::UniqueConnection);
}

void BriselConfiguration::handleEffectChanged()
{
    emit changed();
}

QString BriselConfiguration::playTypeString() const
{
    return playTypeToString(m_playType);
}

QString BriselConfiguration::playTypeToString(int type)
{
    switch (type) {
    case Nothing:
        return tr("Nothing");
    case RenderedShow:
        return tr("Rendered Show");
    case Effect:
        return tr("Effect");
    default:
        return tr("Empty");
    }
}

// Compares with translated texts, so it understands what playTypeToString() gives in the current
// language. Other text, Empty included, becomes Nothing.
BriselConfiguration::PlayType BriselConfiguration::playTypeFromString(const QString& text)
{
    if (text == tr("Rendered Show"))
        return RenderedShow;
    if (text == tr("Effect"))
        return Effect;
    return Nothing;
}

QString BriselConfiguration::renderConfiguration() const
{
    return tr("Configuration: Play %1").arg(playTypeString());
}

int BriselConfiguration::showNameIndex() const
{
    return showNames().indexOf(m_showName);
}

BriselConfiguration* BriselConfiguration::duplicate() const
{
    return new BriselConfiguration(parent());
}

Command* BriselConfiguration::createSetPlayTypeCommand(QObject* parent, int type)
{
    return new SetPlayTypeCommand(parent, this,
                                  ZqCommonUtils::checkedEnum(type, Nothing, Effect, Nothing, QStringLiteral("Play type")));
}

Command* BriselConfiguration::createSetEffectTypeCommand(QObject* parent, int type)
{
    // Undefined makes no effect: the command then changes nothing.
    return new SetEffectTypeCommand(parent, this,
                                    ZqCommonUtils::checkedEnum(type, BrxEffect::FixedColor, BrxEffect::Undefined,
                                                               BrxEffect::Undefined, QStringLiteral("Effect type")));
}

Command* BriselConfiguration::createSetShowCommand(QObject* parent, int index)
{
    const QStringList shows = showNames();
    Q_ASSERT_X(index >= 0 && index < shows.size(), "BriselConfiguration", "show index outside the show list");
    // The command gets the show's name, not its index, because the configuration keeps a name.
    // Where asserts are compiled out, value() gives an empty name for an index outside the list.
    return new SetBRXShowCommand(parent, this, shows.value(index));
}

// QObject::property() is not virtual: a call through a QObject pointer bypasses this one and
// misses the effect. Own properties win, so objectName is the configuration's even while an effect
// plays.
QVariant BriselConfiguration::property(const char* name) const
{
    const QVariant own = QObject::property(name);
    if (own.isValid())
        return own;
    if (m_playType == Effect && m_effect)
        return m_effect->property(name);
    return QVariant();
}

bool BriselConfiguration::setProperty(const char* name, const QVariant& value)
{
    // This check has to come first: QObject::setProperty() with an unknown name would create a
    // dynamic property on the configuration, which would from then on hide the effect's property
    // of that name.
    if (QObject::property(name).isValid()) {
        QObject::setProperty(name, value);
        return false;
    }
    if (m_playType == Effect && m_effect)
        return m_effect->setProperty(name, value);
    return false;
}

bool BriselConfiguration::shouldDisplayProperty(QString name, const QString& effectName)
{
    // Whole names are compared, with case: fade and mode are hidden while UIfade and UImode stay
    // visible.
    for (const char* hidden : HIDDEN_PROPERTIES) {
        if (name == QLatin1String(hidden))
            return false;
    }
    // The fixed colour's saturation and intensity are parts of its colour.
    if (effectName == QLatin1String("fixed_color")
        && (name == QLatin1String("saturation") || name == QLatin1String("intensity")))
        return false;
    return true;
}

QString BriselConfiguration::displayNameForProperty(QString name)
{
    for (const DisplayName& entry : DISPLAY_NAMES) {
        if (name == QLatin1String(entry.property))
            return tr(entry.text);
    }
    return name;
}

// Before the :: only types and namespaces are looked up, so Effect is the class here, although
// this configuration has an enumerator of the same name. Properties without an entry, brightness
// for instance, get the default editor.
Effect::EditWidgetFactoryEnum BriselConfiguration::widgetFactoryForProperty(const QString& name)
{
    if (name == QLatin1String("palette"))
        return Effect::EditColorListPicker;
    if (name == QLatin1String("color"))
        return Effect::EditColorPicker;
    if (name == QLatin1String("temperature"))
        return Effect::EditColorTemperature;
    if (name == QLatin1String("duration"))
        return Effect::EditTime;
    if (name == QLatin1String("UImode"))
        return Effect::EditWhiteMode;
    if (name == QLatin1String("width"))
        return Effect::EditPositiveInteger;
    if (name == QLatin1String("intensity") || name == QLatin1String("saturation"))
        return Effect::EditPositiveIntegerAndZero;
    return Effect::EditDefault;
}

bool BriselConfiguration::isPropertyEditable(QString)
{
    return true;
}

QString BriselConfiguration::toolTipForProperty(const QString& name)
{
    if (name == QLatin1String("palette"))
        return tr("The sequence of display colors. You add, change, reorder, \nand delete colors using the Palette "
                  "Editor.");
    return QString();
}

QVariant BriselConfiguration::minValue(const QString&, const QString&)
{
    return QVariant();
}

QVariant BriselConfiguration::maxValue(const QString& name, const QString&)
{
    if (name == QLatin1String("width"))
        return BrxEffectRanges::MaxWidth;
    if (name == QLatin1String("saturation") || name == QLatin1String("intensity"))
        return BrxEffectRanges::MaxLevel;
    return QVariant();
}

QDomElement BriselConfiguration::createElement(QDomDocument& doc, bool& ok)
{
    ok = true;
    QDomElement element = doc.createElement(BRISELCONFIGURATION_ROOT_ELEMENT);
    // The number itself goes into the file, 1 for RenderedShow for instance, so renumbering
    // PlayType would change the meaning of saved projects.
    element.setAttribute(BRISELCONFIGURATION_PLAYTYPE_ATTRIBUTE, int(m_playType));
    // With another play type the effect is left out of the file, so a configuration read back from
    // it starts with the constructor's effect.
    if (m_playType == Effect && m_effect) {
        bool effectOk = true;
        element.appendChild(m_effect->createElement(doc, effectOk));
        if (!effectOk) {
            ok = false;
            qDebug() << "BrxEffect failed to create xml element";
        }
    }
    return element;
}

bool BriselConfiguration::loadElement(QDomElement& element, QString& error)
{
    if (element.tagName() != BRISELCONFIGURATION_ROOT_ELEMENT)
        return false;
    // A missing attribute reads as 0, which is Nothing, and then no effect is looked for.
    m_playType = ZqCommonUtils::checkedEnum(element.attribute(BRISELCONFIGURATION_PLAYTYPE_ATTRIBUTE, QStringLiteral("0")),
                                            Nothing, Effect, Nothing,
                                            QStringLiteral("%1 \"%2\"").arg(BRISELCONFIGURATION_ROOT_ELEMENT,
                                                                             BRISELCONFIGURATION_PLAYTYPE_ATTRIBUTE));
    if (m_playType == Effect) {
        QDomElement effectElement = element.firstChildElement(BRXEFFECT_ELEMENT);
        const bool hasEffectElement = !effectElement.isNull();
        BrxEffect* effect = nullptr;
        {
            // A read records no step: a palette the new effect makes before
            // the file names its own goes again, and the project is what the
            // file holds.
            UndoManager::Edit read;
            // The result is judged by whether effect was set. The Edit has to close before the
            // palette check below: closing the outermost one undoes the commands it kept, so the
            // check sees the palette library without the palettes dropped here.
            BrxEffect::objFromElement(effectElement, this, error, effect);
        }
        // A chase whose file names no palette it holds starts from the
        // colours of a new chase, in a palette the project file holds.
        if (auto* chase = qobject_cast<BrxCustomWashEffect*>(effect);
            chase && !PaletteLibrary::Instance()->list().contains(chase->paletteUid()))
            chase->setDefaultPalette();
        // Without an effect the table and the upload go on with the one it had. An
        // element of an unknown type has been warned about as it was read.
        if (effect)
            setEffect(effect);
        else if (!hasEffectElement)
            qWarning() << "Brx: the configuration plays an effect, but its element has no effect;"
                          " the current effect is kept";
    }
    return true;
}

QDomElement BriselConfiguration::firstElement(const QDomElement& parent)
{
    return parent.firstChildElement(BRISELCONFIGURATION_ROOT_ELEMENT);
}

// A null element is a success with a null configuration. On failure the half-read object is still
// handed out, and the caller has to delete it. On success element moves to the next sibling of the
// same tag, null after the last, so a caller can loop.
bool BriselConfiguration::objFromElement(QDomElement& element, QObject* parent, QString& error,
                                         BriselConfiguration*& configuration)
{
    configuration = nullptr;
    if (element.isNull())
        return true;
    configuration = new BriselConfiguration(parent);
    if (!configuration->loadElement(element, error))
        return false;
    element = element.nextSiblingElement(BRISELCONFIGURATION_ROOT_ELEMENT);
    return true;
}
