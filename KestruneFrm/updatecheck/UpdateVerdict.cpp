/*
 * Turns a feed and the installed version into a verdict that starts as Failed, so an early return
 * reports failure and only two readable versions change the outcome.
 */
#include "UpdateVerdict.h"

#include "Appcast.h"
#include "UpdateInfo.h"

namespace quorzad {

UpdateVerdict JudgeFeed(const std::string& xml, std::string_view installed) {
  UpdateVerdict verdict;
  const auto item = ParseAppcast(xml, verdict.error);
  if (!item) return verdict;
  const auto ours = ParseVersion(installed);
  if (!ours) {
    verdict.error = "The installed version is unknown.";
    return verdict;
  }
  verdict.newest = item->version;
  // An installed version above the feed's also counts as up to date: 2.0 against 1.10.2 offers no
  // downgrade.
  verdict.outcome = CompareVersions(*ParseVersion(item->version), *ours) > 0 ? UpdateOutcome::Newer : UpdateOutcome::UpToDate;
  return verdict;
}

bool IsTold(UpdateOutcome outcome, int preference) { return preference == 3 || outcome == UpdateOutcome::Newer; }

}  // namespace quorzad
