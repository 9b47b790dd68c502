/*
 * Turns a printf-style UTF-16 format and typed arguments into text. FormatArgs walks the format
 * once, parses each placeholder into a Spec and draws arguments strictly in order; numbers and
 * pointers go through FormatNumber, which hands a rebuilt narrow format to snprintf, while
 * characters and strings go through Pad. The text grows in a local string and reaches the caller's
 * only after the last check.
 */
#include "platform/format.h"

#include <clocale>
#include <cstdio>
#include <locale.h>

#include "platform/text.h"

namespace plat {
namespace {

// snprintf under the "C" numeric locale of this thread only.
class CLocaleScope {
public:
  // The locale object is made once, on first use, and kept for the life of the process. uselocale
  // switches only the calling thread; without it a German locale would print 1.5 as 1,5.
  CLocaleScope() {
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    previous_ = uselocale(cLocale);
  }
  ~CLocaleScope() { uselocale(previous_); }
private:
  locale_t previous_;
};

// A width or precision of -1 means none was given. Length says how many bits of an integer count:
// Default 32, Short 16, Char 8, Long 64.
struct Spec {
  std::string flags;
  int width = -1;
  int precision = -1;
  char conversion = 0;
  enum class Length { Default, Short, Char, Long } length = Length::Default;
};

// Only the width and the '-' flag count here; width is in UTF-16 units and never cuts. Width 5
// puts three blanks before "ab", or after it with '-'.
void Pad(std::u16string& out, std::u16string_view body, const Spec& spec) {
  const bool left = spec.flags.find('-') != std::string::npos;
  const std::size_t width = spec.width > 0 ? static_cast<std::size_t>(spec.width) : 0;
  const std::size_t fill = width > body.size() ? width - body.size() : 0;
  if (!left) out.append(fill, u' ');
  out.append(body);
  if (left) out.append(fill, u' ');
}

bool FormatNumber(std::u16string& out, const Spec& spec, const FormatArg& arg) {
  std::string narrow = "%" + spec.flags;
  if (spec.width >= 0) narrow += std::to_string(spec.width);
  if (spec.precision >= 0) narrow += "." + std::to_string(spec.precision);
  char buffer[512];
  int n;
  CLocaleScope cLocale;
  switch (spec.conversion) {
    case 'd': case 'i': {
      std::int64_t v = arg.asInt();
      // The argument carries 64 bits; the cast keeps what the length modifier names, so 65535
      // prints as -1 with %hd and as 65535 with %d.
      if (spec.length == Spec::Length::Short) v = static_cast<std::int16_t>(v);
      else if (spec.length == Spec::Length::Char) v = static_cast<std::int8_t>(v);
      else if (spec.length == Spec::Length::Default) v = static_cast<std::int32_t>(v);
      n = std::snprintf(buffer, sizeof buffer, (narrow + "lld").c_str(), static_cast<long long>(v));
      break;
    }
    case 'u': case 'x': case 'X': case 'o': {
      std::uint64_t v = static_cast<std::uint64_t>(arg.asInt());
      if (spec.length == Spec::Length::Short) v = static_cast<std::uint16_t>(v);
      else if (spec.length == Spec::Length::Char) v = static_cast<std::uint8_t>(v);
      else if (spec.length == Spec::Length::Default) v = static_cast<std::uint32_t>(v);
      n = std::snprintf(buffer, sizeof buffer, (narrow + "ll" + spec.conversion).c_str(),
                        static_cast<unsigned long long>(v));
      break;
    }
    case 'p':
      // Flags, width and precision have no effect on pointers: 0x1F gives 000000000000001F.
      n = std::snprintf(buffer, sizeof buffer, "%016llX", static_cast<unsigned long long>(arg.asInt()));
      break;
    default:
      n = std::snprintf(buffer, sizeof buffer, (narrow + spec.conversion).c_str(), arg.asDouble());
      break;
  }
  // snprintf returns the length it needed, so a result over 511 characters, such as one for %600d,
  // fails here instead of being cut.
  if (n < 0 || n >= static_cast<int>(sizeof buffer)) return false;
  for (int i = 0; i < n; ++i) out.push_back(static_cast<unsigned char>(buffer[i]));
  return true;
}

}  // namespace

bool FormatArgs(std::u16string& out, std::u16string_view format, std::span<const FormatArg> args) {
  std::u16string result;
  std::size_t next = 0;
  auto take = [&](const FormatArg** arg) {
    if (next >= args.size()) return false;
    *arg = &args[next++];
    return true;
  };
  // Serves '*': the number comes from the argument list before the value itself, so %*d with 5 and
  // 42 prints 42 in five columns.
  auto takeInt = [&](int* value) {
    const FormatArg* a;
    if (!take(&a) || a->kind() != FormatArg::Kind::Int) return false;
    *value = static_cast<int>(a->asInt());
    return true;
  };

  for (std::size_t i = 0; i < format.size(); ++i) {
    const char16_t c = format[i];
    if (c != u'%') {
      result.push_back(c);
      continue;
    }
    if (++i >= format.size()) return out.clear(), false;
    if (format[i] == u'%') {
      result.push_back(u'%');
      continue;
    }
    Spec spec;
    while (i < format.size() && std::u16string_view(u"-+ 0#").find(format[i]) != std::u16string_view::npos)
      spec.flags.push_back(static_cast<char>(format[i++]));
    if (i < format.size() && format[i] == u'*') {
      if (!takeInt(&spec.width)) return out.clear(), false;
      // A negative '*' width means left alignment, as in C: -5 becomes the flag '-' and width 5.
      if (spec.width < 0) {
        spec.flags.push_back('-');
        spec.width = -spec.width;
      }
      ++i;
    } else {
      while (i < format.size() && format[i] >= u'0' && format[i] <= u'9') {
        spec.width = (spec.width < 0 ? 0 : spec.width) * 10 + (format[i++] - u'0');
        // Tested after each digit, so that a long run of digits cannot overflow the int.
        if (spec.width > 4096) return out.clear(), false;
      }
    }
    if (i < format.size() && format[i] == u'.') {
      ++i;
      spec.precision = 0;
      if (i < format.size() && format[i] == u'*') {
        // A negative '*' precision stays negative and so counts as not given.
        if (!takeInt(&spec.precision)) return out.clear(), false;
        ++i;
      } else {
        while (i < format.size() && format[i] >= u'0' && format[i] <= u'9') {
          spec.precision = spec.precision * 10 + (format[i++] - u'0');
          if (spec.precision > 4096) return out.clear(), false;
        }
      }
    }
    bool wide = false, narrowText = false;
    const std::u16string_view rest = format.substr(i);
    // Longer prefixes must be tried first: I64 and I32 before I, ll before l, hh before h;
    // otherwise the rest would be read as the conversion.
    if (rest.starts_with(u"I64") || rest.starts_with(u"ll")) {
      spec.length = Spec::Length::Long;
      i += rest.starts_with(u"I64") ? 3 : 2;
    } else if (rest.starts_with(u"I32")) {
      i += 3;
    } else if (rest.starts_with(u"hh")) {
      spec.length = Spec::Length::Char;
      i += 2;
    } else if (rest.starts_with(u"h")) {
      spec.length = Spec::Length::Short;
      narrowText = true;
      ++i;
    } else if (rest.starts_with(u"l") || rest.starts_with(u"w")) {
      // The length stays Default, so %ld prints 32 bits; wide matters only to %S.
      wide = true;
      ++i;
    } else if (rest.starts_with(u"z") || rest.starts_with(u"I")) {
      spec.length = Spec::Length::Long;
      ++i;
    }
    if (i >= format.size()) return out.clear(), false;
    const char16_t conv = format[i];
    const FormatArg* arg;
    if (!take(&arg)) return out.clear(), false;
    switch (conv) {
      case u'd': case u'i': case u'u': case u'x': case u'X': case u'o':
        if (arg->kind() != FormatArg::Kind::Int) return out.clear(), false;
        spec.conversion = static_cast<char>(conv);
        if (!FormatNumber(result, spec, *arg)) return out.clear(), false;
        break;
      case u'f': case u'F': case u'e': case u'E': case u'g': case u'G':
        if (arg->kind() != FormatArg::Kind::Double) return out.clear(), false;
        spec.conversion = static_cast<char>(conv);
        if (!FormatNumber(result, spec, *arg)) return out.clear(), false;
        break;
      case u'p':
        if (arg->kind() != FormatArg::Kind::Pointer) return out.clear(), false;
        spec.conversion = 'p';
        if (!FormatNumber(result, spec, *arg)) return out.clear(), false;
        break;
      case u'c': {
        if (arg->kind() != FormatArg::Kind::Int) return out.clear(), false;
        const char16_t ch = narrowText ? static_cast<unsigned char>(arg->asInt()) : static_cast<char16_t>(arg->asInt());
        Pad(result, std::u16string_view(&ch, 1), spec);
        break;
      }
      case u's': case u'S': {
        std::u16string text;
        // %S means 8-bit text unless l or w precedes it; %s means it only after h. 8-bit arguments
        // are accepted either way, UTF-16 ones only when eightBit is false.
        const bool eightBit = conv == u'S' ? !wide : narrowText;
        if (arg->kind() == FormatArg::Kind::Text16 && !eightBit) {
          text = arg->isNull() ? u"(null)" : std::u16string(arg->text16());
        } else if (arg->kind() == FormatArg::Kind::Text8) {
          text = arg->isNull() ? u"(null)" : Cp1252ToUtf16(arg->text8());
        } else {
          return out.clear(), false;
        }
        // Precision cuts the converted text, in UTF-16 units, and the null marker too: %.3s of a
        // null pointer gives "(nu".
        if (spec.precision >= 0 && text.size() > static_cast<std::size_t>(spec.precision)) text.resize(spec.precision);
        Pad(result, text, spec);
        break;
      }
      default:
        return out.clear(), false;
    }
  }
  // Arguments left over are a mismatch too. The extra element at the end of Format's list lies
  // outside the span and is not counted.
  if (next != args.size()) return out.clear(), false;
  out = std::move(result);
  return true;
}

}  // namespace plat
