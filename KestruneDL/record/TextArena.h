#pragma once
// The texts of one record in a few blocks instead of one allocation each. A
// text stays where it is until the arena is cleared, so a pointer a record
// handed out stays valid while the record lives, even across later writes;
// a text that is replaced is only given back with the whole arena.
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace kestrunedl {

class TextArena {
public:
  // Makes the next block hold at least `units` code units, so texts of that
  // total that follow share one allocation.
  void Reserve(std::size_t units);
  // Takes the next texts into `block`, room for `units` code units that
  // stays its owner's.
  void Use(char16_t* block, std::size_t units);
  // A NUL-terminated copy of `text`.
  const char16_t* Store(std::u16string_view text);
  // A NUL-terminated copy of UTF-8 `text`, widened in place.
  const char16_t* StoreUtf8(std::string_view text);
  void Clear();

private:
  char16_t* Allocate(std::size_t units);  // room for `units` and the NUL

  std::unique_ptr<char16_t[]> first_;  // most records need no more
  std::vector<std::unique_ptr<char16_t[]>> more_;
  char16_t* next_ = nullptr;
  std::size_t left_ = 0;
};

}  // namespace kestrunedl
