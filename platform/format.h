#pragma once
// The one printf-style formatter for char16_t resource strings. Placeholders
// are checked against the arguments: a mismatch in kind or count fails and
// leaves nothing half-formatted. Numbers never follow the process locale.
//
// Conversions: %d %i %u %x %X %o %c (integers), %f %F %e %E %g %G (doubles),
// %s %ls %ws (UTF-16 text; also accepts 8-bit text), %S %hs (8-bit text),
// %p (pointer), %% ; flags "-+ 0#", width and precision (numbers or '*'),
// length modifiers h, hh, l, ll, I64, I32, z (ignored beyond their meaning).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace plat {

class FormatArg {
public:
  enum class Kind { Int, Double, Text16, Text8, Pointer };

  template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
  FormatArg(T v) : kind_(Kind::Int), int_(static_cast<std::int64_t>(v)) {}
  FormatArg(double v) : kind_(Kind::Double), double_(v) {}
  FormatArg(float v) : kind_(Kind::Double), double_(v) {}
  FormatArg(const char16_t* v) : kind_(Kind::Text16), text16_(v ? std::u16string_view(v) : std::u16string_view()), null_(!v) {}
  FormatArg(std::u16string_view v) : kind_(Kind::Text16), text16_(v) {}
  FormatArg(const std::u16string& v) : kind_(Kind::Text16), text16_(v) {}
  FormatArg(const char* v) : kind_(Kind::Text8), text8_(v ? std::string_view(v) : std::string_view()), null_(!v) {}
  FormatArg(std::string_view v) : kind_(Kind::Text8), text8_(v) {}
  FormatArg(const std::string& v) : kind_(Kind::Text8), text8_(v) {}
  FormatArg(const void* v) : kind_(Kind::Pointer), int_(static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(v))) {}

  Kind kind() const { return kind_; }
  std::int64_t asInt() const { return int_; }
  double asDouble() const { return double_; }
  std::u16string_view text16() const { return text16_; }
  std::string_view text8() const { return text8_; }
  bool isNull() const { return null_; }

private:
  Kind kind_;
  std::int64_t int_ = 0;
  double double_ = 0;
  std::u16string_view text16_;
  std::string_view text8_;
  bool null_ = false;
};

// Formats into `out`; answers false (and leaves `out` empty) when the
// format is malformed or its placeholders do not match `args`.
bool FormatArgs(std::u16string& out, std::u16string_view format, std::span<const FormatArg> args);

template <class... Args>
bool Format(std::u16string& out, std::u16string_view format, const Args&... args) {
  const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
  return FormatArgs(out, format, std::span<const FormatArg>(list, sizeof...(Args)));
}

}  // namespace plat
