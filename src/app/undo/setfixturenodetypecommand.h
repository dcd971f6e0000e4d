#pragma once

#include "makeallshowsdirtycommand.h"

#include <QList>

class Fixture;

// Changes the node profile type of every node of a fixture. The nodes are laid
// out again from the first node's address; undo gives every editable node
// back the address it had.
class SetFixtureNodeTypeCommand : public MakeAllShowsDirtyCommand
{
    Q_OBJECT
public:
    SetFixtureNodeTypeCommand(QObject* parent, Fixture* fixture, int nodeType);

    bool execute() override;
    void undo() override;
    void redo() override;

protected:
    // The type to change to; false refuses the command without a message.
    virtual bool targetType(int& type) const;
    virtual QString refusalTitle() const;
    virtual QString refusalText() const;
    virtual QString text() const;

    Fixture* m_fixture;
    int m_value;

private:
    int m_oldType = 0;
    int m_newType = 0;
    QList<int> m_oldAddresses;
};
