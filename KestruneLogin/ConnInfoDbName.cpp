/*
 * Reads the database name from a libpq connection string, looking one level into a dbname that is
 * itself a connection string and giving nothing when libpq rejects the text.
 */
#include <libpq-fe.h>

#include <cstring>
#include <memory>
#include <string>

#include "KestruneConnInfo.h"
#include "platform/text.h"

namespace kestrune {
namespace {

struct ConnInfoFree {
  void operator()(PQconninfoOption* options) const { PQconninfoFree(options); }
};

std::optional<std::string> DbNameOf(const std::string& conninfo, int depth) {
  std::unique_ptr<PQconninfoOption, ConnInfoFree> parsed(PQconninfoParse(conninfo.c_str(), nullptr));
  if (!parsed) return std::nullopt;
  for (const PQconninfoOption* option = parsed.get(); option->keyword; ++option) {
    // An option without a value has a null val, which must not reach the string constructor below.
    if (std::strcmp(option->keyword, "dbname") != 0 || !option->val) continue;
    const std::string value(option->val);
    // A value of this form at depth 1 gives nothing, which bounds the recursion.
    if (value.find('=') != std::string::npos || value.find("://") != std::string::npos)
      return depth == 0 ? DbNameOf(value, 1) : std::nullopt;
    return value;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::u16string> ReadConnInfoDbName(std::u16string_view text) {
  const std::optional<std::string> name = DbNameOf(plat::Utf16ToUtf8(text), 0);
  if (!name) return std::nullopt;
  return plat::Utf8ToUtf16(*name);
}

}  // namespace kestrune
