/*
 * Cuts a connection text into its parts and words the refusal of a server older than the lowest
 * version.
 */
#include "PgLogin.h"

#include "KestruneRes/ResourceIds.h"
#include "platform/format.h"
#include "platform/resource.h"
#include "platform/text.h"

namespace kestrunedlpg {
namespace {

constexpr int kLowestServerVersion = 80300;

// Takes the number apart in steps of a hundred: 80300 gives 8.3.0 and 80215 gives 8.2.15.
std::u16string VersionText(int version) {
  std::u16string text;
  plat::Format(text, u"%d.%d.%d", version / 10000, version % 10000 / 100, version % 100);
  return text;
}

}  // namespace

ConnectionParts SplitConnectionText(const char16_t* text) {
  ConnectionParts parts;
  if (!text) return parts;
  std::vector<std::u16string> pieces = plat::Split(text, u"\t", plat::EmptyParts::Drop);
  std::u16string* targets[] = {&parts.conninfo, &parts.user, &parts.password, &parts.importPath};
  // Pieces fill the targets by position after empty ones are dropped, so "c", two TABs and "p" put
  // p into user. Pieces after the fourth are ignored.
  for (std::size_t i = 0; i < pieces.size() && i < std::size(targets); ++i) *targets[i] = std::move(pieces[i]);
  parts.any = !pieces.empty();
  return parts;
}

std::u16string ServerTooOldMessage(int serverVersion, HMODULE resources) {
  if (serverVersion >= kLowestServerVersion) return {};
  const std::u16string lowest = VersionText(kLowestServerVersion);
  const std::u16string server = VersionText(serverVersion);
  std::u16string message;
  // If the resource text cannot be formatted, the message is the bare comparison, such as "8.3.0 >
  // 8.2.15".
  if (!plat::Format(message, plat::LoadResString(resources, IDS_SERVER_TOO_OLD), lowest.c_str(), server.c_str()))
    message = lowest + u" > " + server;
  return message;
}

}  // namespace kestrunedlpg
