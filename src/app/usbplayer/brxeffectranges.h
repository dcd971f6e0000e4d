#pragma once

#include <QString>

// Ranges the player accepts for the built-in effects' parameters, and the
// checks every value read from the player (or a file) passes before it is
// stored or used in arithmetic.
namespace BrxEffectRanges {
constexpr int MinDuration = 1;
constexpr int MaxDuration = 86400; // seconds: one day
constexpr int MinWidth = 1;
constexpr int MaxWidth = 170;
constexpr int MaxLevel = 255;
constexpr int MaxHue = 1535;

// Whether a setter takes value: false, with one warning naming the
// parameter, when it lies outside first..last (the setter keeps its value).
bool taken(int value, int first, int last, const QString& parameter);
// value within first..last; one outside is clamped into it with one warning.
// A value that is no number reads as first.
int clamped(double value, int first, int last, const QString& parameter);
} // namespace BrxEffectRanges
