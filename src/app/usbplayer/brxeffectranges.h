#pragma once

// Ranges the player accepts for the built-in effects' parameters.
namespace BrxEffectRanges {
constexpr int MinDuration = 1;
constexpr int MaxDuration = 86400; // seconds: one day
constexpr int MinWidth = 1;
constexpr int MaxWidth = 170;
constexpr int MaxLevel = 255;

inline bool durationOk(int seconds)
{
    return seconds >= MinDuration && seconds <= MaxDuration;
}
inline bool widthOk(int width)
{
    return width >= MinWidth && width <= MaxWidth;
}
inline bool levelOk(int level)
{
    return level >= 0 && level <= MaxLevel;
}
} // namespace BrxEffectRanges
