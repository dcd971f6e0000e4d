#pragma once

#include "controllers/controller.h"

// A connectable device controller whose connection answers as scripted:
// result 0 connects (with a status line and the connected report), any
// other value is returned as the failure.
class ScriptedController : public Controller
{
    Q_OBJECT
public:
    explicit ScriptedController(int result = 0) : Controller(nullptr, ControllerType::Fenrow), result(result)
    {
        setConnectable(true);
        setControllerName(QStringLiteral("Scripted"));
    }
    int openConnection() override
    {
        ++opened;
        if (result != 0)
            return result;
        online = true;
        emit status(QStringLiteral("Reading..."));
        emit connected(QStringLiteral("<b>scripted player</b>"));
        return 0;
    }
    bool closeConnection() override
    {
        online = false;
        emit disconnected();
        return true;
    }
    bool isConnected() override { return online; }
    bool supportsTriggers() override { return true; }
    // How many slots hear each signal.
    int listenersOfConnected() const { return receivers(SIGNAL(connected(QString))); }
    int listenersOfStatus() const { return receivers(SIGNAL(status(QString))); }

    int result = 0;
    int opened = 0;
    bool online = false;
};
