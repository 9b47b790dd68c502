#pragma once
// Symbols that a shared library offers to other binaries.
#define QUOR_EXPORT __attribute__((visibility("default")))

#ifdef QUORBASE_BUILDING
#define QUORBASE_API QUOR_EXPORT
#else
#define QUORBASE_API
#endif
