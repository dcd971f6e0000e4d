#pragma once

#include "undo/command.h"

#include "zqcolor/zqcolor.h"

// Removes a colour from the project's swatches. Undo makes it again under
// its uid with its old name.
class DeleteColorFromFavoritesCommand : public Command
{
    Q_OBJECT
public:
    DeleteColorFromFavoritesCommand(QObject* parent, const QString& uid);
    bool execute() override;
    void undo() override;
    void redo() override;
    bool modifiesDocument() const override { return true; }
    QString colorUid() const { return m_uid; }

private:
    void removeColor();

    QString m_uid;
    ZqColor m_color;
    QString m_name;
};
