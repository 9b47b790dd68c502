#pragma once
// The values the options store holds, one per option of the tables.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "OptionTables.h"

namespace kcfg {

// Texts and folders use `text` (always NUL-terminated in memory); int arrays
// and the rectangle use `ints`.
struct BufferValue {
  std::u16string text;
  std::vector<std::int32_t> ints;
};

struct OptionValues {
  std::array<std::int32_t, kIntOptionCount> ints{};
  std::array<BufferValue, kBufferOptionCount> buffers{};

  BufferValue& Buffer(InfoBufferOption id) { return buffers[static_cast<std::size_t>(OptionIndex(kBufferOptions, id))]; }
};

}  // namespace kcfg
