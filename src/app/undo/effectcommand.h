#pragma once

#include "undo/makeactiveshowdirtycommand.h"

#include <QString>

class Effect;

// Base of the active-show edits of one effect, named by show and effect uid so
// the command keeps working while the effect is flagged deleted and back.
class EffectCommand : public MakeActiveShowDirtyCommand
{
    Q_OBJECT
public:
    EffectCommand(Effect* effect, QObject* parent);

protected:
    Effect* effect() { return getEffectByUid(m_showUid, m_effectUid); }
    void scrollTo(const Effect& effect, int part);
    // A refused edit shows its reason in an information box.
    static void refuse(const QString& text, const QString& informativeText);
    // Whether every effect of the show still keeps the placement rule.
    bool placementValid();

    QString m_effectUid;
    QString m_showUid;
};
