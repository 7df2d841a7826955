// A few threads kept for work that is split into parts, so that a long count does not pay for
// starting its threads each time.
#pragma once

#include <functional>

namespace plat {

// Runs work(0) .. work(parts - 1) at once, work(0) in the calling thread; parts no kept thread is
// there for run in the calling thread too, after its own. Returns when all have. Runs of several
// callers take turns.
void runInParts(int parts, const std::function<void(int)>& work);

}  // namespace plat
