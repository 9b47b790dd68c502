#pragma once
// The updater's own texts, compiled in: it reads no resource of the program
// it replaces.
namespace quorzad {

inline constexpr char16_t kStringTitle[] = u"QuorZad Updater";  // 128
inline constexpr char16_t kStringBadParameters[] =               // 301
    u"QuorZad Updater cannot perform package installation because the supplied parameters are incorrect. "
    u"Please consult the documentation for the correct form of parameters.";
inline constexpr char16_t kStringConfiguring[] = u"QuorZad is configuring \u201C%s\u201D ...";              // 302
inline constexpr char16_t kStringWaiting[] = u"QuorZad is waiting for \u201C%s\u201D to be closed ...";  // 303

}  // namespace quorzad
