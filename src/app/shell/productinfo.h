/*
 * Gives the program's names, version and build as constants; the two names also decide where
 * QSettings keeps its values.
 */
#pragma once

#include <QString>

// The product's fixed names and numbers.
namespace ProductInfo {
inline QString organizationName() { return QStringLiteral("Tavrin"); }
inline QString applicationName() { return QStringLiteral("Lumaplot 3"); }
inline QString version() { return QStringLiteral("2.6.2"); }
inline QString buildNumber() { return QStringLiteral("196"); }
constexpr int buildDate = 20190326;
}
