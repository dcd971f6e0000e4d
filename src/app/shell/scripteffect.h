#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

class Effect;
class ScriptObjects;

// An effect as scripts see it: the script API's effect members, each edit
// checked as the property table checks it and made through the table's
// undoable commands.
class ScriptEffect : public QObject
{
    Q_OBJECT
public:
    ScriptEffect(Effect* effect, ScriptObjects& objects);
    Effect* effect() const;

    Q_INVOKABLE QString uid() const;
    Q_INVOKABLE QString showUid() const;
    Q_INVOKABLE QString effectTypeName() const;
    Q_INVOKABLE bool active() const;
    Q_INVOKABLE void setActive(bool active);
    // The live deltas of a fade being dragged on the timeline.
    Q_INVOKABLE qint64 getFadeDelta() const;
    Q_INVOKABLE void setFadeInDelta(qint64 frames);
    Q_INVOKABLE void setFadeOutDelta(qint64 frames);
    Q_INVOKABLE qint64 startFrame() const;
    Q_INVOKABLE void setStartFrame(qint64 frame);
    Q_INVOKABLE qint64 endFrame() const;
    Q_INVOKABLE qint64 durationEnd() const;
    Q_INVOKABLE void setDurationEnd(qint64 frame);
    Q_INVOKABLE qint64 duration() const;
    Q_INVOKABLE qint64 currentDuration() const;
    Q_INVOKABLE void setDuration(qint64 frames);
    Q_INVOKABLE int effectRepeat() const;
    Q_INVOKABLE void setEffectRepeat(int repeat);
    Q_INVOKABLE qint64 fadeIn() const;
    Q_INVOKABLE void setFadeIn(qint64 frames);
    Q_INVOKABLE QString fadeInColor() const;
    // A colour name ("#rrggbb") or the uid of a library colour.
    Q_INVOKABLE void setFadeInColor(const QString& color);
    Q_INVOKABLE qint64 fadeOut() const;
    Q_INVOKABLE void setFadeOut(qint64 frames);
    Q_INVOKABLE QString fadeOutColor() const;
    Q_INVOKABLE void setFadeOutColor(const QString& color);
    // The effect's timeline row, from 0; one the active show has.
    Q_INVOKABLE int row() const;
    Q_INVOKABLE void setRow(int row);
    Q_INVOKABLE QObject* group() const;

signals:
    void needsRepaint();
    void gotPaintMapActiveEffect();
    void activationChanged(QString uid, bool activated);
    void propertiesChanged();
    void propertiesChanged(QStringList properties, QList<QVariant> values);
    void doubleCheckSelection(bool deleted);
    void reloadFavoriteColors();

private:
    // Whether the effect is in the project now; every member of the
    // stand-in, reading ones too, refuses one that is not.
    bool present() const;
    // present(), or the script hears that the object no longer exists.
    bool usable() const;
    bool checked(bool accepted, const QString& property, const QString& why) const;
    // Frame counts as the table's time cells take them.
    bool framesChecked(qint64 frames, const QString& property) const;
    bool colorChecked(const QString& color, const QString& property) const;

    QPointer<Effect> m_effect;
    ScriptObjects& m_objects;
};
