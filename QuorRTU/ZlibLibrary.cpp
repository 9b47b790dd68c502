#include "ZlibLibrary.h"

#include <dlfcn.h>

namespace quorrtu::zlib {

namespace {

template <class Proc>
bool Bind(void* handle, const char* name, Proc* proc) {
  *proc = reinterpret_cast<Proc>(dlsym(handle, name));
  return *proc != nullptr;
}

Library BindAll(bool* ok) {
  Library lib{};
  void* handle = dlopen("libz.so.1", RTLD_NOW | RTLD_LOCAL);
  *ok = handle && Bind(handle, "zlibVersion", &lib.zlibVersion) && Bind(handle, "deflateInit_", &lib.deflateInit_) &&
        Bind(handle, "deflate", &lib.deflate) && Bind(handle, "deflateEnd", &lib.deflateEnd) &&
        Bind(handle, "inflateInit_", &lib.inflateInit_) && Bind(handle, "inflate", &lib.inflate) &&
        Bind(handle, "inflateEnd", &lib.inflateEnd);
  return lib;
}

}  // namespace

const Library* Load() {
  static bool ok = false;
  static const Library library = BindAll(&ok);  // bound once, thread-safe
  return ok ? &library : nullptr;
}

}  // namespace quorrtu::zlib
