#pragma once
// The debug switch: "Debug=1" in the [Debug] group of "QuorCOM/QuorCOM.ini"
// in the user's Documents folder, or the environment variable below set to
// anything but "" or "0". Read once per process.
namespace quorbase {

inline constexpr char kDebugOutputVariable[] = "KESTRUNE_DEBUG_OUTPUT";

bool DebugSwitchOn();

}  // namespace quorbase
