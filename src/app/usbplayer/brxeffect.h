#pragma once

#include <QDomElement>
#include <QObject>
#include <QString>
#include <QStringList>

class QDomDocument;

// One of the effects built into the USB show player's firmware. The declared
// Qt properties are the effect's parameters under the names the player uses;
// the object name is the player's name of the effect. A parameter the player
// wants in another form than the user edits exists twice: an editing form
// (saved, never sent) and a player form (sent, never saved), computed from
// each other.
class BrxEffect : public QObject
{
    Q_OBJECT
public:
    enum BrxEffectType {
        FixedColor = 0,
        ColorWash = 1,
        RainbowWash = 2,
        CustomWash = 3,
        RandomColor = 4,
        FixedWhite = 5,
        Undefined = 6
    };

    BrxEffect(QObject* parent, BrxEffectType type);

    BrxEffectType effectType() const { return m_type; }

    static QString BrxEffectTypeToObjectName(BrxEffectType type);
    static QString BrxEffectTypeToString(BrxEffectType type);
    // Exact, case-sensitive; Undefined when nothing matches.
    static BrxEffectType BrxEffectTypeFromObjectName(const QString& name);
    static BrxEffectType BrxEffectTypeFromString(const QString& text);

    // Never sent to the player.
    virtual QStringList uiOnlyProperties() const;
    // Neither saved nor copied: the player forms.
    virtual QStringList hiddenProperties() const;
    // A copy of the same type with every saved property; a null parent means
    // this effect's own parent.
    virtual BrxEffect* duplicate(QObject* parent);
    virtual QStringList getAllColors() const;

    QDomElement createElement(QDomDocument& doc, bool& ok) const;
    void createElementInternal(QDomDocument& doc, QDomElement& element, bool& ok) const;
    bool loadElement(QDomElement& element, QString& error);
    void setPropertiesFromElement(const QDomElement& element);
    static bool objFromElement(QDomElement& element, QObject* parent, QString& error, BrxEffect*& effect);

signals:
    void effectParamsChanged();

protected:
    // How warnings name a parameter: the effect's player name and the property.
    QString parameterName(const QString& property) const;

private:
    BrxEffectType m_type;
};

// A new effect of the type with the parent, or null for a type outside 0..5.
BrxEffect* createBrxEffect(QObject* parent, int type);
