#pragma once

#include "abstractconfigaction.h"
#include "enginestate.h"

#include <QDomElement>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariant>

#include <memory>

class ConfigItemEditWidget;
class ConfigTrigger;
class QDomDocument;
class QModelIndex;
class QPainter;
class QWidget;

// One of a player's 256 trigger slots: a trigger (number and transition)
// joined with the action the slot plays. The project keeps one per number,
// and a connected player's slots are read into items of the same class, so
// the two sides can be listed, compared by their one-line texts, and copied
// both ways. Trigger and action are child objects of the item; one that is
// replaced stays a child until the item goes.
class ConfigItem : public QObject
{
    Q_OBJECT
public:
    // Trigger 0, Snap, and a fixed-colour action.
    explicit ConfigItem(QObject* parent);
    // Trigger and action read from a player record; the number stays 0.
    ConfigItem(QObject* parent, const engine_state* record);
    // The empty slot num with an action of the kind (callers pass NoShow).
    ConfigItem(QObject* parent, int num, AbstractConfigAction::ActionType type);
    ~ConfigItem() override;

    // Takes the other item's name and copies of its trigger and action; the
    // uid stays. Emits nothing.
    ConfigItem& operator=(const ConfigItem& other);
    // Items are the same slot content when their comparison texts agree:
    // uid and names take no part, and two empty texts are equal.
    bool operator==(const ConfigItem& other) const;
    bool operator!=(const ConfigItem& other) const { return !(*this == other); }

    QString uid() const;
    QString name() const;
    void setName(const QString& name);
    ConfigTrigger* trigger() const;
    AbstractConfigAction* action() const;
    // Null is refused. The replaced object is not deleted.
    void setTrigger(ConfigTrigger* trigger);
    void setAction(AbstractConfigAction* action);
    int trigNum() const;
    void setTrigNum(int num);
    bool actionIsNoShow() const;

    // The project's slots are made once and kept: File > New and opening a
    // project change them in place rather than destroy and rebuild them.
    // Back to the empty slot num under a fresh uid, as a new item would be,
    // keeping the objects and strings that already hold the same. Emits
    // changed().
    void resetToEmptySlot(int num);
    // Takes the uid, name, trigger settings and action of an item just read
    // (its action object when the kinds differ); other is left to be
    // destroyed. Emits changed().
    void takeContents(ConfigItem& other);

    // "TRIGGER n: Play <action> with a <transition>", or empty when the
    // action has no text (the Invalid placeholder).
    QString renderText(bool comparison) const;

    virtual QDomElement createElement(QDomDocument& doc, bool& ok);
    virtual bool loadElement(QDomElement& element, QString& error);
    static QDomElement firstElement(const QDomElement& parent);
    static bool objFromElement(QDomElement& element, QObject* parent, QString& error, ConfigItem*& item);

    // Display and edit roles give the display text, the tool tip role the name.
    QVariant data(int role, const QRect& rect) const;
    // Measured in bold (so the bold rows of paintDifference fit), once per width.
    QSize sizeHint(int width) const;
    QRect boundingRect(int width) const;
    void paint(QPainter* painter, const QRect& rect) const;
    void paintNormal(QPainter* painter, const QRect& rect, bool highlighted) const;
    // The slot has no counterpart on the other side.
    void paintQuestion(QPainter* painter, const QRect& rect, bool highlighted) const;
    // The other side's slot of the same number differs.
    void paintDifference(QPainter* painter, const QRect& rect, bool highlighted) const;
    static QSize sizeHintDefaultConfigItem(int width);
    static void paintDefaultConfigItem(QPainter* painter, const QRect& rect, bool highlighted,
                                       const QModelIndex& index);

    // The trigger's bytes first, then the action's.
    void fillEngineState(engine_state& record) const;

    // The slot's dialog for the active controller; initializeEditor loads
    // the trigger, then the action into it.
    ConfigItemEditWidget* createEditor(QWidget* parent);
    void initializeEditor(ConfigItemEditWidget& editor);

signals:
    void changed();
    void layoutChanged();

private:
    struct Impl;
    std::unique_ptr<Impl> m_pimpl;
};
