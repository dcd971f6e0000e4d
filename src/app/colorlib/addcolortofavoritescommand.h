#pragma once

#include "undo/command.h"

#include "zqcolor/zqcolor.h"

// Adds a colour to the project's swatches (the favourites). Redo adds it
// again under the same uid.
class AddColorToFavoritesCommand : public Command
{
    Q_OBJECT
public:
    AddColorToFavoritesCommand(QObject* parent, const ZqColor& color);
    bool execute() override;
    void undo() override;
    void redo() override;
    bool modifiesDocument() const override { return true; }
    QString colorUid() const { return m_uid; }

private:
    void create();

    ZqColor m_color;
    QString m_uid;
};
