#pragma once

#include "undo/makeactiveshowdirtycommand.h"

#include <QDomElement>
#include <QStringList>

// Creates the effects of a clipboard document at once, hidden; execute shows
// them. They are destroyed when the undone command is dropped.
class PasteEffectsCommand : public MakeActiveShowDirtyCommand
{
    Q_OBJECT
public:
    PasteEffectsCommand(Show* show, const QDomElement& element, QObject* parent);

    QList<Effect*> effects();

    bool execute() override;
    void undo() override;
    void redo() override;
    void cleanup() override;

private:
    void setAllDeleted(bool deleted);
    void scrollToFirst(Effect::Part part);

    QString m_showUid;
    QStringList m_effectUids;
    QString m_firstUid;
    QStringList m_palettes; // listed for the pasted effects
};
