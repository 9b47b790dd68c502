#pragma once
// The tag cloud's page and its links, as pure functions: the page is built
// from the resource texts and what the tag controller holds; the links of
// the page are read back into what a click asks for.
#include <QString>

#include <optional>
#include <vector>

#include "platform/module.h"

namespace kestruneui {

// The resource texts that shape the page (printf placeholders in the
// argument order the builder passes them).
struct TagPageTexts {
  QString page;          // "tag.html": one "%s" for the cloud, "<!--Related-->" for the related block
  QString entry;         // class text, entry index, name, count
  QString related;       // the related entries joined
  QString relatedEntry;  // related index, name
  QString quickRow;      // bold class, entry index, checked attribute, name, count
  QString quickList;     // the rows joined
  QString unnamed;       // the name shown for an entry without one
};
// The texts of the resource module; a missing text is empty.
TagPageTexts LoadTagPageTexts(HMODULE module);

struct TagEntry {
  QString name;
  int count = 0;
};

// One quick-tagging row: bold when some selected item carries the tag,
// checked as the check box stands.
struct QuickMark {
  bool bold = false;
  bool checked = false;
};

struct TagPageState {
  std::vector<TagEntry> entries;  // 0 all items, 1 untagged, then the tags
  std::vector<int> selected;      // selected entry indexes
  int dropIndex = -1;             // the entry under a drag
  std::vector<QString> related;   // names of the tags found with the selected ones
  // Present while quick tagging: one mark per entry (entry 0 is not listed).
  std::optional<std::vector<QuickMark>> quick;
};

// "size1" to "size3" by the count against the total t of entries 1 and up,
// then " current" and " dragover" as they apply.
QString TagEntryClass(int index, int count, int total, const std::vector<int>& selected, int dropIndex);

// The page: names HTML-escaped, the cloud (or the quick-tagging list) put in
// place of the template's first "%s" as it stands, the related block in
// place of "<!--Related-->" (normal cloud only).
QString BuildTagPage(const TagPageTexts& texts, const TagPageState& state);

// What a link asks for: "#N" an entry (leading digits, 0 without any),
// "##N" a related entry; anything else nothing.
struct TagLink {
  enum Kind { None, Entry, Related } kind = None;
  int index = 0;
};
TagLink ParseTagHref(const QString& href);
// The drop target a link names: an entry above 0; none otherwise.
std::optional<int> DropIndexOfHref(const QString& href);
// The quick-tagging check box a link names ("#q-N"), if any.
std::optional<int> QuickCheckOfHref(const QString& href);
inline constexpr char kQuickCancelHref[] = "#cancel";

// The tag selection after choosing entry `index`: with Ctrl, on a tag, when
// more than the all-items entry is selected, the tag is toggled (the last
// selected entry stays); otherwise the entry alone.
std::vector<int> NextTagSelection(const std::vector<int>& current, int index, bool ctrl);

}  // namespace kestruneui
