#pragma once

#include "makeallshowsdirtycommand.h"

#include <QDomElement>
#include <QList>
#include <QStringList>

class Group;
class GroupLayer;
class GroupListModel;

// Puts the groups of a clipboard document on the map, each with a fresh
// identity, one after the other made current. Undone and then dropped from
// the redo side, it destroys them.
class PasteGroupsCommand : public MakeAllShowsDirtyCommand
{
    Q_OBJECT
public:
    // root is the clipboard document's root element; the groups are made now.
    PasteGroupsCommand(QDomElement& root, QObject* parent, GroupLayer& layer, GroupListModel& model);
    bool execute() override;
    void undo() override;
    void redo() override;
    void cleanup() override;
    QList<Group*> groups() const { return m_groups; }

private:
    void addAndSelect();

    QList<Group*> m_groups;
    QStringList m_selectedBefore;
    GroupLayer& m_layer;
    GroupListModel& m_model;
};
