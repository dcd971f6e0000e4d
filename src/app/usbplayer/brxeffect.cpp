/*
 * Maps the effect types to names, builds the matching subclass, and copies, saves and loads
 * effects through Qt's property system, so a subclass only has to declare its properties to take
 * part. Saving writes the type as an attribute and each stored, non-hidden property as a child
 * element. Loading goes the other way: the attribute selects the class in createBrxEffect, then
 * the children are applied through the property setters, which do their own range checks. The name
 * table, the enum and the factory's switch must agree on the type numbers.
 */
#include "brxeffect.h"

#include "brxcolorwasheffect.h"
#include "brxcustomwasheffect.h"
#include "brxfixedcoloreffect.h"
#include "brxrainbowwasheffect.h"
#include "brxrandomcoloreffect.h"
#include "brxwhiteeffect.h"

#include "zqcommon/enumcheck.h"

#include <QDomDocument>
#include <QMetaProperty>

namespace {
const QString BRXEFFECT_ROOT_ELEMENT = QStringLiteral("BrxEffect");
const QString BRXEFFECT_TYPE_ATTRIBUTE = QStringLiteral("BrxEffectType");
const QString VALUE_ELEMENT = QStringLiteral("val");

// Indexed directly by BrxEffectType, so the rows must stay in enum order. The display texts are
// only marked for translation here; tr() looks them up at each call.
struct TypeNames
{
    const char* objectName;
    const char* text;
};

// The player's names, and what users see: type 2 shows as "Rainbow Wash",
// type 3 as "Chasing".
const TypeNames TYPE_NAMES[] = {
    {"fixed_color", QT_TRANSLATE_NOOP("BrxEffect", "Fixed Color")},
    {"color_wash", QT_TRANSLATE_NOOP("BrxEffect", "Color Wash")},
    {"chasing_rainbow", QT_TRANSLATE_NOOP("BrxEffect", "Rainbow Wash")},
    {"custom_rainbow", QT_TRANSLATE_NOOP("BrxEffect", "Chasing")},
    {"random_color", QT_TRANSLATE_NOOP("BrxEffect", "Random Color")},
    {"fixed_white", QT_TRANSLATE_NOOP("BrxEffect", "Fixed White")},
};
const int TYPE_COUNT = int(sizeof(TYPE_NAMES) / sizeof(TYPE_NAMES[0]));

// With six rows, 0 to 5 pass; Undefined, which is 6, is the first value refused and so never
// indexes the table.
bool validType(int type)
{
    return type >= 0 && type < TYPE_COUNT;
}
} // namespace

// The object name is derived from the type here and is not written to the file, because saving
// stops before QObject's own properties.
BrxEffect::BrxEffect(QObject* parent, BrxEffectType type)
    : QObject(parent),
      m_type(type)
{
    setObjectName(BrxEffectTypeToObjectName(type));
}

QString BrxEffect::BrxEffectTypeToObjectName(BrxEffectType type)
{
    return validType(type) ? QString::fromLatin1(TYPE_NAMES[type].objectName) : QStringLiteral("undefined");
}

QString BrxEffect::BrxEffectTypeToString(BrxEffectType type)
{
    return validType(type) ? tr(TYPE_NAMES[type].text) : QStringLiteral("undefined");
}

BrxEffect::BrxEffectType BrxEffect::BrxEffectTypeFromObjectName(const QString& name)
{
    for (int type = 0; type < TYPE_COUNT; ++type) {
        if (name == QLatin1String(TYPE_NAMES[type].objectName))
            return BrxEffectType(type);
    }
    return Undefined;
}

// Compares against the texts in the language installed now, so a string kept from before a
// language change may give Undefined. Stored data should use the type number or the object name
// instead.
BrxEffect::BrxEffectType BrxEffect::BrxEffectTypeFromString(const QString& text)
{
    for (int type = 0; type < TYPE_COUNT; ++type) {
        if (text == tr(TYPE_NAMES[type].text))
            return BrxEffectType(type);
    }
    return Undefined;
}

// Gives, for example, "fixed_color hue".
QString BrxEffect::parameterName(const QString& property) const
{
    return objectName() + QLatin1Char(' ') + property;
}

// An override replaces this list rather than adding to it, so a subclass that still wants
// objectName held back must list it again.
QStringList BrxEffect::uiOnlyProperties() const
{
    return {QStringLiteral("objectName")};
}

QStringList BrxEffect::hiddenProperties() const
{
    return {};
}

// Copies by property, in declaration order with the base class first, and through the setters, so
// the copy applies the same checks as an edit would. Gives null when the type has no class.
BrxEffect* BrxEffect::duplicate(QObject* parent)
{
    BrxEffect* copy = createBrxEffect(parent ? parent : this->parent(), m_type);
    if (!copy)
        return nullptr;
    // Player forms are skipped because the editing forms already determine them. Writing a fixed
    // colour's hue, saturation and intensity, for instance, would replace its colour reference
    // with a plain colour name.
    const QStringList hidden = hiddenProperties();
    const QMetaObject* meta = metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (hidden.contains(QLatin1String(property.name())))
            continue;
        copy->setProperty(property.name(), property.read(this));
    }
    return copy;
}

QStringList BrxEffect::getAllColors() const
{
    return {};
}

QDomElement BrxEffect::createElement(QDomDocument& doc, bool& ok) const
{
    QDomElement element = doc.createElement(BRXEFFECT_ROOT_ELEMENT);
    element.setAttribute(BRXEFFECT_TYPE_ATTRIBUTE, int(m_type));
    createElementInternal(doc, element, ok);
    ok = true;
    return element;
}

void BrxEffect::createElementInternal(QDomDocument& doc, QDomElement& element, bool& ok) const
{
    ok = true;
    const QStringList hidden = hiddenProperties();
    // The most derived class first, up to (not including) QObject, so a
    // subclass's own parameters come before the inherited ones.
    for (const QMetaObject* meta = metaObject(); meta && qstrcmp(meta->className(), "QObject") != 0;
         meta = meta->superClass()) {
        // propertyCount() includes inherited properties, so starting at propertyOffset() limits
        // each pass to the class's own and keeps a property from being written twice.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            if (!property.isStored() || hidden.contains(QLatin1String(property.name())))
                continue;
            QDomElement child = doc.createElement(QString::fromLatin1(property.name()));
            const QVariant value = property.read(this);
            const QStringList list = value.toStringList();
            // A string also converts to a one-item list, so it is excluded by type and stays plain
            // text. An empty list takes the plain branch too and leaves an element without val
            // children.
            if (value.canConvert<QVariantList>() && value.metaType().id() != QMetaType::QString && !list.isEmpty()) {
                for (const QString& item : list) {
                    QDomElement val = doc.createElement(VALUE_ELEMENT);
                    val.appendChild(doc.createTextNode(item));
                    child.appendChild(val);
                }
            } else {
                child.appendChild(doc.createTextNode(value.toString()));
            }
            element.appendChild(child);
        }
    }
}

bool BrxEffect::loadElement(QDomElement& element, QString&)
{
    setPropertiesFromElement(element);
    return true;
}

// Applies the children in document order. Values arrive as text or a string list, and Qt converts
// them to the property's type before calling the setter. An element with another tag name changes
// nothing.
void BrxEffect::setPropertiesFromElement(const QDomElement& element)
{
    if (element.tagName() != BRXEFFECT_ROOT_ELEMENT)
        return;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QByteArray name = child.tagName().toLatin1();
        const QDomElement first = child.firstChildElement(VALUE_ELEMENT);
        // Without a val child this is a single value, the counterpart of the plain text branch in
        // createElementInternal.
        if (first.isNull()) {
            setProperty(name.constData(), child.text());
            continue;
        }
        QStringList values;
        for (QDomElement val = first; !val.isNull(); val = val.nextSiblingElement())
            values.append(val.text());
        setProperty(name.constData(), values);
    }
}

// Reads one effect and moves element on to its next sibling effect, so a caller can call it
// repeatedly. A null element gives a null effect and still returns true; callers must therefore
// test effect, not just the result.
bool BrxEffect::objFromElement(QDomElement& element, QObject* parent, QString&, BrxEffect*& effect)
{
    effect = nullptr;
    if (element.isNull())
        return true;
    // A type this program does not know makes no effect; the configuration
    // keeps the one it has.
    const BrxEffectType type = ZqCommonUtils::checkedEnum(
        element.attribute(BRXEFFECT_TYPE_ATTRIBUTE, QStringLiteral("0")), FixedColor, FixedWhite, Undefined,
        QStringLiteral("%1 \"%2\"").arg(BRXEFFECT_ROOT_ELEMENT, BRXEFFECT_TYPE_ATTRIBUTE));
    // Undefined has no case in the factory, so an unknown type leaves effect null while element
    // still advances below. A missing type attribute reads as "0", a fixed colour.
    effect = createBrxEffect(parent, type);
    if (effect)
        effect->setPropertiesFromElement(element);
    element = element.nextSiblingElement(BRXEFFECT_ROOT_ELEMENT);
    return true;
}

// A new type needs a case here, an enum value and a row in TYPE_NAMES. The parent owns the result;
// with a null parent the caller does.
BrxEffect* createBrxEffect(QObject* parent, int type)
{
    switch (type) {
    case BrxEffect::FixedColor:
        return new BrxFixedColorEffect(parent);
    case BrxEffect::ColorWash:
        return new BrxColorWashEffect(parent);
    case BrxEffect::RainbowWash:
        return new BrxRainbowWashEffect(parent);
    case BrxEffect::CustomWash:
        return new BrxCustomWashEffect(parent);
    case BrxEffect::RandomColor:
        return new BrxRandomColorEffect(parent);
    case BrxEffect::FixedWhite:
        return new BrxWhiteEffect(parent);
    default:
        return nullptr;
    }
}
