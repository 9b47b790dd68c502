#pragma once
// What the fuzz targets share: the input written to a file for the readers
// that take a path, and component objects made once at start.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "QuorCom.h"

namespace fuzz {

// Writes the input to a file in a temp folder of this process's own (removed
// at exit) and answers its path.
std::filesystem::path WriteInputFile(const std::uint8_t* data, std::size_t size);

// An object of `module`; ends the process when it cannot be made, since a
// target without its object would fuzz nothing.
template <class T>
T* Create(const char16_t* module, const char16_t* interfaceName) {
  T* object = nullptr;
  if (FAILED(QuorCreate(module, interfaceName, &object)) || !object) std::abort();
  return object;
}

}  // namespace fuzz
