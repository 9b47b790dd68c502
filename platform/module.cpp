/*
 * Maps the Windows module calls onto dlopen, dlsym and dlclose. Loading and lookup both go through
 * Open and differ only in their flags. When the search or dlsym fails, Remember stores a Windows
 * error number and the loader's text in thread-local variables; a later success does not reset
 * them.
 */
#include "platform/module.h"

#include <dlfcn.h>

#include <cerrno>
#include <system_error>

namespace {
thread_local DWORD lastError = 0;
thread_local std::string lastErrorText;

void Remember(DWORD code) {
  lastError = code;
  // dlerror clears the message as it returns it, so the text is copied at once.
  const char* text = dlerror();
  lastErrorText = text ? text : "";
}

// Adds ".so" when the file part of the name has no extension.
std::string WithDefaultExtension(std::string name) {
  // Any dot in the file part counts as an extension; dots in folder names do not: "a.b/c" becomes
  // "a.b/c.so".
  const auto slash = name.find_last_of('/');
  const auto file = slash == std::string::npos ? name : name.substr(slash + 1);
  if (file.find('.') == std::string::npos) name += ".so";
  return name;
}

HMODULE Open(const char16_t* name, int flags) {
  if (!name || !*name) {
    lastError = 87;  // invalid parameter
    return nullptr;
  }
  const std::string file = WithDefaultExtension(plat::Utf16ToUtf8(name));
  if (file.find('/') == std::string::npos) {
    const auto local = plat::OwnBinaryFolder() / file;
    std::error_code ec;
    if (std::filesystem::exists(local, ec)) {
      // A failure here is not final: the loader's own search is tried next.
      if (HMODULE h = dlopen(local.c_str(), flags)) return h;
    }
  }
  HMODULE h = dlopen(file.c_str(), flags);
  if (!h) Remember(126);  // module not found
  return h;
}
}  // namespace

HMODULE LoadLibraryW(const char16_t* name) { return Open(name, RTLD_NOW | RTLD_LOCAL); }

HMODULE GetModuleHandleW(const char16_t* name) {
  HMODULE h = Open(name, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  // RTLD_NOLOAD still counts a reference; give it back so the lookup takes none.
  if (h) dlclose(h);
  return h;
}

FARPROC GetProcAddress(HMODULE module, const char* symbol) {
  if (!module || !symbol) return nullptr;
  // Drops an older message, so the text kept on failure belongs to this lookup.
  dlerror();
  void* p = dlsym(module, symbol);
  if (!p) Remember(127);  // procedure not found
  return p;
}

BOOL FreeLibrary(HMODULE module) { return module && dlclose(module) == 0 ? TRUE : FALSE; }

DWORD GetLastError() { return lastError; }

namespace plat {
std::filesystem::path OwnBinaryFolder() {
  Dl_info info{};
  // This function's own address leads to the shared library or program it was linked into; the
  // running program's folder is the fallback.
  if (dladdr(reinterpret_cast<void*>(&OwnBinaryFolder), &info) && info.dli_fname) {
    std::error_code ec;
    auto path = std::filesystem::canonical(info.dli_fname, ec);
    if (!ec) return path.parent_path();
  }
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
}

std::string LastLoaderError() { return lastErrorText; }
}  // namespace plat
