#pragma once
// The EAN-13 / UPC-A number sets and the first-digit parity table.
#include <array>

namespace quorgl {

// Element widths in modules, left to right, as one decimal number each
// (width1 * 1000 + width2 * 100 + width3 * 10 + width4), for digits 0 to 9.
// The right-hand digits have the widths of set A, beginning with a bar.
constexpr std::array<int, 10> kSetA = {3211, 2221, 2122, 1411, 1132, 1231, 1114, 1312, 1213, 3112};
constexpr std::array<int, 10> kSetB = {1123, 1222, 2212, 1141, 2311, 1321, 4111, 2131, 3121, 2113};

// Row n: the parities (0 set A, 1 set B) of the six left-hand digits of an
// EAN-13 whose first digit is n.
using ParityRow = std::array<int, 6>;
constexpr std::array<ParityRow, 10> kFirstDigitParities = {{
    {0, 0, 0, 0, 0, 0},
    {0, 0, 1, 0, 1, 1},
    {0, 0, 1, 1, 0, 1},
    {0, 0, 1, 1, 1, 0},
    {0, 1, 0, 0, 1, 1},
    {0, 1, 1, 0, 0, 1},
    {0, 1, 1, 1, 0, 0},
    {0, 1, 0, 1, 0, 1},
    {0, 1, 0, 1, 1, 0},
    {0, 1, 1, 0, 1, 0},
}};

}  // namespace quorgl
