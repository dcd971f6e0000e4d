#pragma once

#include "undo/macrocommand.h"

// Stretches or compresses every effect of a show in proportion so that the
// show ends at the new duration. The constructor builds the children; a
// change that would leave an effect without frames builds none.
class ChangeShowDurationCommand : public MacroCommand
{
    Q_OBJECT
public:
    ChangeShowDurationCommand(const QString& showUid, qint64 duration, QObject* parent);

    // Refused: the children are the constructor's alone.
    void addCommand(Command* command) override;

private:
    QString m_showUid;
    qint64 m_duration;
    qint64 m_length = 0;
};
