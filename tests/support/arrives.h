#pragma once

// How long a test waits for what a simulated peer sends or answers: the limit
// only ends a test that is failing, so a loaded machine gets all the time it
// needs. Tests wait for the event itself, never for a number of milliseconds.
constexpr int ArrivesMs = 60000;
