#pragma once

#include "undo/makeactiveshowdirtycommand.h"

#include <QList>
#include <QString>
#include <QVariant>

class Effect;

// Sets one Qt property of an effect through its writer. The effect is named
// by uid, so the command keeps working while the effect is flagged deleted
// and back. Changing "palette" by hand releases a white-wash effect from its
// theme, unless the change is part of a theme command. A value the effect
// refuses (Effect::acceptsPropertyValue) fails the command. Stored properties
// that the writer changes on its own (a movie's out time follows its path)
// come back with undo and go again with redo.
class SetEffectPropertyCommand : public MakeActiveShowDirtyCommand
{
    Q_OBJECT
public:
    SetEffectPropertyCommand(Effect* effect, const QVariant& value, const QString& propertyName, QObject* parent);

    bool execute() override;
    void undo() override;
    void redo() override;
    void cleanup() override {}

    QString propertyName() const { return m_propertyName; }
    QVariant newValue() const { return m_newValue; }
    QVariant oldValue() const { return m_oldValue; }

private:
    bool releasesTheme() const;
    bool restoresTheme(Effect* effect) const;
    // The theme property's writer records a command of its own; this command
    // runs that one as its part instead, so one step is recorded, and undo
    // and redo record nothing.
    bool executeThemeCommand(Effect* effect);
    // Writes the value, then puts back the side changes as they stood
    // before (undo) or after (redo) the command first ran.
    void write(Effect* effect, const QVariant& value, bool after);

    struct SideChange
    {
        QByteArray name;
        QVariant before;
        QVariant after;
    };

    QString m_effectUid;
    QString m_showUid;
    QVariant m_newValue;
    QVariant m_oldValue;
    QString m_propertyName;
    int m_keptTheme = 0;
    Command* m_themeCommand = nullptr;
    QList<SideChange> m_sideChanges;
};
