#pragma once

#include "makeallshowsdirtycommand.h"

#include <QPointer>

class Group;

// The shape shared by the commands that set one number (or switch) of a
// group: keep the old value, apply the new one, and take it back.
class SetGroupValueCommand : public MakeAllShowsDirtyCommand
{
    Q_OBJECT
public:
    SetGroupValueCommand(QObject* parent, Group* group, double value, const QString& description);
    bool execute() override;
    void undo() override;
    void redo() override;
    double value() const { return m_value; }

protected:
    virtual double read(Group& group) const = 0;
    virtual void apply(Group& group, double value) = 0;

private:
    QPointer<Group> m_group;
    double m_value;
    double m_old = 0;
    QString m_text;
};
