#pragma once

#include "controllers/controller.h"
#include "controllers/controllermodel.h"

#include <QStringList>

// A device controller under a display name of choice, made the active one
// while it lives: the trigger dialogs offer what that name stands for, and
// the stored-show chooser lists its files.
class NamedController : public Controller
{
    Q_OBJECT
public:
    explicit NamedController(const QString& name) : Controller(nullptr, ControllerType::Os3)
    {
        setUid(QStringLiteral("{named}"));
        setConnectable(true);
        setControllerName(name);
        ControllerModel::Instance()->appendController(this);
        ControllerModel::Instance()->setActiveController(uid());
    }
    ~NamedController() override
    {
        ControllerModel::Instance()->setActiveController(QString());
        ControllerModel::Instance()->clearRealControllers();
    }

    QStringList getShowFilenames() const override { return files; }
    bool isConnected() override { return online; }
    QString showName2FileName(const QString& name) override { return name.toUpper() + QStringLiteral(".SHO"); }

    QStringList files;
    bool online = false;
};
