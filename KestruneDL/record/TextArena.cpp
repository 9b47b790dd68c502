/*
 * Hands out NUL-terminated texts from blocks by moving one cursor, next_, while left_ counts the
 * units still free behind it. Text enters through Store or StoreUtf8. Both take their room from
 * Allocate, which asks Reserve for a new block when the current one is too small.
 */
#include "TextArena.h"

#include <algorithm>

#include "platform/text.h"

namespace kestrunedl {
namespace {
constexpr std::size_t kBlockUnits = 256;
}  // namespace

void TextArena::Reserve(std::size_t units) {
  if (left_ >= units) return;
  auto block = std::make_unique_for_overwrite<char16_t[]>(units);
  next_ = block.get();
  left_ = units;
  if (first_) {
    more_.push_back(std::move(block));
  } else {
    first_ = std::move(block);
  }
}

void TextArena::Use(char16_t* block, std::size_t units) {
  next_ = block;
  left_ = units;
}

char16_t* TextArena::Allocate(std::size_t units) {
  // The NUL counts too: a text of 10 units with 10 left needs 11, so a block of 256 starts and the
  // 10 stay unused.
  Reserve(units + 1 <= left_ ? 0 : std::max(units + 1, kBlockUnits));
  char16_t* at = next_;
  next_ += units + 1;
  left_ -= units + 1;
  at[units] = u'\0';
  return at;
}

const char16_t* TextArena::Store(std::u16string_view text) {
  char16_t* at = Allocate(text.size());
  std::copy(text.begin(), text.end(), at);
  return at;
}

const char16_t* TextArena::StoreUtf8(std::string_view text) {
  // ASCII widens unit by unit; anything else goes through the converter.
  if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
    return Store(plat::Utf8ToUtf16(text));
  }
  char16_t* at = Allocate(text.size());
  std::copy(text.begin(), text.end(), at);
  return at;
}

void TextArena::Clear() {
  first_.reset();
  more_.clear();
  next_ = nullptr;
  left_ = 0;
}

}  // namespace kestrunedl
