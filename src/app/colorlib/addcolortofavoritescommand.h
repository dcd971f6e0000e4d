#pragma once

#include "undo/command.h"

#include "zqcolor/zqcolor.h"
#include "zqcolor/zqcolorlibrary.h"

// Adds a colour to the project's swatches (the favourites): the colour of
// the favourites button under the next free "Color" name, a colour pasted
// or dropped onto the list as the list takes it, or the copy of a colour of
// another list that an edit takes. Redo puts the same swatch back, under
// the same uid, name and place.
class AddColorToFavoritesCommand : public Command
{
    Q_OBJECT
public:
    AddColorToFavoritesCommand(QObject* parent, const ZqColor& color);
    AddColorToFavoritesCommand(QObject* parent, const ZqColorLibrary::NewSwatch& swatch);
    bool execute() override;
    void undo() override;
    void redo() override;
    bool modifiesDocument() const override { return true; }
    QString colorUid() const { return m_swatch.uid; }

private:
    ZqColorLibrary::NewSwatch m_new;
    bool m_named = false;
    ZqColorLibrary::Swatch m_swatch;
};
