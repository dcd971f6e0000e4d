#pragma once

#include "undo/command.h"

#include "zqcolor/zqcolorlibrary.h"

// Removes a colour from the project's swatches. Undo puts it back as it
// was: under its uid, at its place in the list, with its name, originating
// preset and vendor id, so that the project file is written as before.
class DeleteColorFromFavoritesCommand : public Command
{
    Q_OBJECT
public:
    DeleteColorFromFavoritesCommand(QObject* parent, const QString& uid);
    // False, with nothing done, when no project swatch bears the uid.
    bool execute() override;
    void undo() override;
    void redo() override;
    bool modifiesDocument() const override { return true; }
    QString colorUid() const { return m_uid; }

private:
    QString m_uid;
    ZqColorLibrary::Swatch m_swatch;
};
