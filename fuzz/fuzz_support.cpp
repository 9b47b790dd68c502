/*
 * Keeps one input file per process, each call overwriting the last input.
 */
#include "fuzz_support.h"

#include <fstream>

#include "platform/testing/temp_folder.h"

namespace fuzz {

std::filesystem::path WriteInputFile(const std::uint8_t* data, std::size_t size) {
  static const kestrune::testing::TempFolder folder;
  if (folder.Path().empty()) std::abort();
  const std::filesystem::path file = folder / "input";
  // The temporary stream closes at the end of this statement, so the data is flushed before the
  // path is returned.
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return file;
}

}  // namespace fuzz
