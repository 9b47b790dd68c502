#pragma once
// Loading shared libraries by name, as the object model needs it.
// A name without an extension gets ".so" (where Windows appends ".dll"); a bare
// name (no '/') is looked for first in the folder of the loading binary, which
// is the one output folder shared by the base library and every component.
#include <filesystem>

#include "platform/hresult.h"
#include "platform/text.h"

using HMODULE = void*;
using HINSTANCE = void*;
using FARPROC = void*;

// dlopen(RTLD_NOW | RTLD_LOCAL); null on failure (see GetLastError).
HMODULE LoadLibraryW(const char16_t* name);
// A module already in the process, without loading it or taking a reference.
HMODULE GetModuleHandleW(const char16_t* name);
FARPROC GetProcAddress(HMODULE module, const char* symbol);
BOOL FreeLibrary(HMODULE module);
// The last loader error of this thread, as a number (1 after a failed load).
DWORD GetLastError();

namespace plat {
// The folder of the binary that contains this code.
std::filesystem::path OwnBinaryFolder();
// The loader's last error text (dlerror), for diagnostics.
std::string LastLoaderError();
}  // namespace plat
