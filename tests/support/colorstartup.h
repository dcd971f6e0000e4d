#pragma once

#include <QString>
#include <QTemporaryDir>

// The colour factories fill each other on first use. These helpers let one test
// process start them in a chosen order with a fixture profile file in place.
namespace ColorStartup {

// Writes a FixtureProfiles.xml that replaces profile 13 and points the
// application folder below dir, so the factories' first use finds it.
void installProfileFile(const QTemporaryDir& dir);

// Both tables complete, every profile holding its variant-0 record, and the
// profile file applied to those very records. Empty when all holds.
QString checkBothTablesComplete();

} // namespace ColorStartup
