#pragma once
// What the update check makes of the feed: the newest version it names
// (read by the update installer's appcast reader) against the installed
// one, and which outcomes the user is told.
#include <string>
#include <string_view>

namespace quorzad {

enum class UpdateOutcome { Newer, UpToDate, Failed };

struct UpdateVerdict {
  UpdateOutcome outcome = UpdateOutcome::Failed;
  std::string newest;  // the feed's newest version, when it names one
  std::string error;   // why it failed
};

UpdateVerdict JudgeFeed(const std::string& xml, std::string_view installed);
// Preference 3 (the user's check) tells every outcome; any other only a newer version.
bool IsTold(UpdateOutcome outcome, int preference);

}  // namespace quorzad
