#pragma once

#include <functional>

class QObject;

// Brings a device test to rest without letting time pass: runs the events
// pending on the caller's thread (what the device does next in answer to what
// happened), then lets the driver's thread take everything already sent to
// it, round after round until a round brings the driver nothing new. What the
// device sends in answer to the test's steps has then arrived, and what has
// not arrived was not sent; no wait of so many milliseconds decides it.
// received counts what the driver has taken.
void settleDriver(QObject* driver, const std::function<int()>& received);
