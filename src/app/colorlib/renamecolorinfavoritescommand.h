#pragma once

#include "undo/command.h"

#include "zqcolor/zqcolorlibrary.h"

// Gives a colour of the project's swatches a new name. A new name drops the
// claim to a preset and a vendor id; undo gives all three back.
class RenameColorInFavoritesCommand : public Command
{
    Q_OBJECT
public:
    RenameColorInFavoritesCommand(QObject* parent, const QString& uid, const QString& name);
    // False, with nothing done, for an empty name, the name the colour has,
    // one another swatch bears, or a uid no project swatch bears.
    bool execute() override;
    void undo() override;
    void redo() override;
    bool modifiesDocument() const override { return true; }

private:
    QString m_uid;
    QString m_name;
    ZqColorLibrary::Swatch m_before;
    ZqColorLibrary::Swatch m_after;
};
