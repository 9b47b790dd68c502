#pragma once
// The one text comparison of lists and exports: case-insensitive by simple
// case folding (locale-independent), and the "logical" form where runs of
// digits compare by their numeric value. Both are strict weak orderings.
#include <string>
#include <string_view>

// <0, 0, >0 ignoring case.
int StrCmpIW(std::u16string_view a, std::u16string_view b);
// Like StrCmpIW, but a run of digits sorts where the character '0' would and
// then by its value ("file9" before "file10").
int StrCmpLogicalW(std::u16string_view a, std::u16string_view b);

// Appends the key of `text` in the logical order: two texts' keys compared
// as bytes (std::string's compare, a key that is a prefix of the other
// first) give the order StrCmpLogicalW gives the texts. A sort of many texts
// makes each key once and then compares plain bytes.
void AppendLogicalSortKey(std::u16string_view text, std::string& key);
