#pragma once

#include <QDomDocument>
#include <QList>
#include <QObject>
#include <QPointer>

#include "show.h"

class Command;
class Controller;
class DomElementSink;
class MapWidget;
class QPainter;
class XmlElement;

// Owns the shows and knows the active one. Deleted shows stay in the list,
// flagged, until deleteUnusedShows(), so undo can bring them back.
class ShowModel : public QObject
{
    Q_OBJECT
public:
    static ShowModel* Instance();

    static void setMapWidget(MapWidget* map);
    static MapWidget* mapWidget();

    // Every show, deleted ones included, in creation and load order.
    QList<Show*> shows() const { return m_shows; }
    // The shows not flagged deleted.
    QList<Show*> listShows() const;
    // Takes ownership.
    void appendShow(Show* show);
    // The show with that uid that is not flagged deleted; null when none.
    Show* getShowByUid(const QString& uid) const;

    Show* activeShow() const { return m_activeShow; }
    // The active show's uid, or "none".
    QString activeShowUid() const;
    void setActiveShow(Show* show);
    void setShowActive(const QString& uid);
    bool activeShowSimulating() const;

    Show* createNewShow(MapWidget& map);
    // A show on no map; the model's own map widget when one is set.
    Show* createNewShow();
    QString nextShowName() const;
    // Refuses to delete the last live show.
    bool setShowDeleted(const QString& uid, bool deleted);
    void clear();
    void createDefaultConfiguration();
    void deleteUnusedShows();

    // Modification stamps: the active show, or every show in model order.
    void pushModificationTimeActiveShow(quint32 time);
    quint32 popModificationTimeActiveShow();
    // One time per show in model order, or an empty list for "now" everywhere.
    void pushModificationTimeAllShows(const QList<quint32>& times);
    QList<quint32> popModificationTimeAllShows();

    void validateShowNames(const Controller& controller);
    bool activeShowUsesGroup(const QString& groupUid) const;
    int showsUsingGroup(const QString& groupUid) const;

    void paintActiveEffect(QPainter& painter);
    void paintSimulation(QPainter& painter);

    void pruneUnneededPalettes();
    void addTempSingleColorEffectPalettes();

    QString timelineRowConfigShowUid() const { return m_timelineRowConfigShowUid; }
    void setTimelineRowConfigShowUid(const QString& uid) { m_timelineRowConfigShowUid = uid; }

    Command* getCreateShowCommand();
    Command* getDeleteShowCommand(const QString& uid);
    Command* getRenameShowCommand(const QString& uid, const QString& name);
    Command* getSetShowActiveCommand(const QString& uid);
    // Null, with the reason in error, when there is no active show, the show
    // has no row or row 0 has no room; nothing is added then.
    Command* createAddEffectCommand(QObject* parent, int effectType, QString* error = nullptr);
    Command* createAddEffectToGroupCommand(QObject* parent, const QString& groupUid, int effectType,
                                           QString* error = nullptr);

    QDomElement createElement(QDomDocument& doc, bool& ok, const QString& projectPath);
    // The same element, handed to the sink a show at a time.
    void writeElement(DomElementSink& sink, bool& ok, const QString& projectPath);
    // The shows of the document's only ShowModel element. A project read
    // from a file hands in the root of its parsed tree; a DOM is read as one.
    // Each show lets go of its unneeded palettes as soon as it is read.
    bool loadDocument(const XmlElement& root, QString& error);
    // The name of the element the shows are written in.
    static QString documentElementName() { return QStringLiteral("ShowModel"); }
    bool loadDocument(const QDomDocument& doc, QString& error);

signals:
    void activeShowChanged(Show* show);
    void modelUpdated();
    void showActivated(const QString& uid);
    void cleared();
    void reloadFavoriteColors();

private:
    explicit ShowModel(QObject* parent = nullptr);
    Show* adoptNewShow(Show* show);

    QList<Show*> m_shows;
    QPointer<Show> m_activeShow;
    QString m_timelineRowConfigShowUid;
};
