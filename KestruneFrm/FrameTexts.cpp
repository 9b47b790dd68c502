/*
 * Builds short texts from strings and codes handed in, and keeps no state of its own, so the order
 * of calls does not matter.
 */
#include "FrameTexts.h"

#include <vector>

#include "KestruneConnInfo.h"
#include "KestruneRes/ResourceIds.h"
#include "platform/text.h"

namespace kestrunefrm {

std::u16string ProductName(std::u16string_view list, int edition) {
  std::vector<std::u16string> fields = plat::Split(list, u"|", plat::EmptyParts::Drop);
  // Empty parts are dropped before the fields are counted, so "a||b" with edition 2 gives "b", and
  // edition 3 is out of range and gives an empty text.
  if (fields.size() < 2 || edition < 1 || edition > static_cast<int>(fields.size())) return {};
  return std::move(fields[edition - 1]);
}

std::u16string LibraryCaption(std::u16string_view connection, std::u16string_view login,
                              std::u16string_view productName, bool readOnly, std::u16string_view readOnlySuffix) {
  std::u16string where;
  if (connection.size() > 2) where = kestrune::ReadConnInfoHost(connection);
  // The user name is the login's text up to its first tab; without a tab, find gives npos and
  // substr takes the whole text. User "anna" on host "db1" gives "anna @ db1 - " and then the
  // product name.
  const std::size_t tab = login.find(u'\t');
  const std::u16string_view user = login.substr(0, tab);
  if (!user.empty()) where = std::u16string(user) + u" @ " + where;
  std::u16string caption = where + u" - " + std::u16string(productName);
  if (readOnly) caption += readOnlySuffix;
  return caption;
}

std::u16string ServerName(std::u16string_view connection) {
  std::u16string host = kestrune::ReadConnInfoHost(connection);
  return host.empty() ? u"localhost" : host;
}

unsigned FailureStringId(int code) {
  switch (code) {
    case 1: return IDS_OPEN_CREATE_FAILED;
    case 2: return IDS_OPEN_REPLACE_FAILED;
    case 3: return IDS_OPEN_TABLES_FAILED;
    case 4: return IDS_OPEN_FILE_FAILED;
    case 5: return IDS_OPEN_FILE_MISSING;
    case 6: return IDS_OPEN_WRITE_FAILED;
    case 7: return IDS_OPEN_SERVER_FAILED;
    case 8: return IDS_OPEN_LOGIN_REFUSED;
    case 9: return IDS_OPEN_FAILED;
    default: return 0;
  }
}

}  // namespace kestrunefrm
