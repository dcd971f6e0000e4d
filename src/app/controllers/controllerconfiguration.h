#pragma once

#include <QObject>

// What a device controller can write to its player as a whole: the base of
// each player family's configuration.
class ControllerConfiguration : public QObject
{
    Q_OBJECT
public:
    explicit ControllerConfiguration(QObject* parent) : QObject(parent) {}
};
