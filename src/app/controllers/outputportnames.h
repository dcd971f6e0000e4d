#pragma once

#include <QStringList>

class Controller;

// The first supply port's name of every output of the controller, in order,
// empty for an output without a supply or supply port: index k names output
// k. (Controller::supplyPortNameList skips such outputs.)
QStringList outputPortNames(const Controller* controller);
