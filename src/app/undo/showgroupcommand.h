#pragma once

#include "command.h"

#include <QString>

class GroupLayer;

// Makes a group the current one on the group layer. A change of view, not
// of the document.
class ShowGroupCommand : public Command
{
    Q_OBJECT
public:
    ShowGroupCommand(QObject* parent, GroupLayer& layer, const QString& uid);
    bool execute() override;
    void undo() override;
    void redo() override;

private:
    GroupLayer& m_layer;
    QString m_uid;
    QString m_previousUid;
};
