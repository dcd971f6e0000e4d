#pragma once

#include "makeactiveshowdirtycommand.h"

#include <QPointer>
#include <QVariant>

// Sets any named Qt property of any object, and takes it back.
class SetQObjectPropertyCommand : public MakeActiveShowDirtyCommand
{
    Q_OBJECT
public:
    SetQObjectPropertyCommand(QObject* target, const QVariant& value, const QString& propertyName, QObject* parent);

    bool execute() override;
    void undo() override;
    void redo() override;

private:
    QPointer<QObject> m_target;
    QVariant m_newValue;
    QVariant m_oldValue;
    QByteArray m_propertyName;
};
