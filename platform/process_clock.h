#pragma once
// How long this process has been running, by the kernel's record of its
// start: start-up timings then include the loading of the program itself.

namespace plat {

// Milliseconds since the process started (10 ms steps); -1 when unknown.
long long MillisecondsSinceProcessStart();

}  // namespace plat
