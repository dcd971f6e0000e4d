#pragma once

#include <QString>

class QJSEngine;

// Built-ins of the engine that would otherwise never see a stop. The engine
// looks at Stop (and so at the memory bound) only between steps of script
// code; its fill and copyWithin work through a whole range given by the
// script in one go, element by element: fill of a huge, sparse array grows
// the program's memory by gigabytes, and copyWithin over more than about
// half a million places runs off the engine's stack. Each new engine gets
// stand-ins that hand the engine's own built-in the same range in slices,
// from script code, so Stop and the memory bound end them between two
// slices. What they give is what the engine's own would, for every argument.
namespace ScriptBuiltins {

// The most places one call of the engine's own built-in works through.
constexpr int kSliceLength = 65536;

// Puts the stand-ins in place of the engine's own, on the engine's thread,
// before any script of the user's runs in it.
void install(QJSEngine* engine);

// The name of the stand-ins' script code in backtraces; frames there are
// the program's, never the user's.
QString fileName();

} // namespace ScriptBuiltins
