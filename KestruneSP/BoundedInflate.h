#pragma once
// Inflates one zlib stream with a ceiling on its output: a damaged stream
// gives the bytes that inflate before the damage, and a stream that would
// exceed the ceiling gives nothing (and sets *overCeiling when given), so a
// hostile package cannot exhaust memory.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kestrunesp {

std::vector<std::uint8_t> InflateBounded(std::span<const std::uint8_t> stored, std::size_t ceiling,
                                         bool* overCeiling = nullptr);

}  // namespace kestrunesp
