#pragma once
// A critical section may be re-entered by the thread that holds it.
#include <mutex>

using CRITICAL_SECTION = std::recursive_mutex;
using CritSecLock = std::lock_guard<std::recursive_mutex>;
