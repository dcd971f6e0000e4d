#pragma once

#include "zqcolor/zqcolor.h"

#include <QObject>
#include <QString>

class Quillon;
class ScriptObjects;

// The main window as scripts see it, the global "LP3": these methods and two
// signals, nothing else of the window. Objects it hands out pass through the
// interpreter's conversions and stay owned by the program.
class QuillonScriptApi : public QObject
{
    Q_OBJECT
public:
    QuillonScriptApi(Quillon* window, ScriptObjects& objects);

    Q_INVOKABLE void openProject(const QString& filename);
    Q_INVOKABLE void offerToSaveAndOpenProject(const QString& filename);
    Q_INVOKABLE void connectToActiveController();
    Q_INVOKABLE void livePreviewColor(const ZqColor& inColor);
    // A fixture of catalogue model fixtureType at (x, y); -1 for the model's
    // own node and curve type. Null when it could not be added.
    Q_INVOKABLE QObject* createFixture(int fixtureType, qreal x, qreal y, int nodeType = -1, int curveType = -1);
    Q_INVOKABLE QObject* createGroup(int groupType, qreal x_center, qreal y_center);
    Q_INVOKABLE QObject* addEffectToGroup(const QString& groupUid, int type);
    Q_INVOKABLE QObject* getActiveGroup();
    Q_INVOKABLE bool snapToGrid();
    Q_INVOKABLE void setSnapToGrid(bool b);

signals:
    void stopShowPlayback();
    void reloadFavoriteColors();

private:
    // Passes a signal one way without it coming back.
    template <typename From, typename To>
    void relay(From* from, void (From::*signal)(), To* to, void (To::*target)());

    Quillon* m_window;
    ScriptObjects& m_objects;
    bool m_relaying = false;
};
