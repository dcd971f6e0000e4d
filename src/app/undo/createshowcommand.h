#pragma once

#include "undo/makeactiveshowdirtycommand.h"

class MapWidget;

// Creates a show with the next free name; undo flags it deleted.
class CreateShowCommand : public MakeActiveShowDirtyCommand
{
    Q_OBJECT
public:
    CreateShowCommand(QObject* parent, MapWidget* map);

    bool execute() override;
    void undo() override;
    void redo() override;
    QString showUid() const { return m_showUid; }

private:
    MapWidget* m_map;
    QString m_showUid;
};
