/*
 * Turns tag entries and resource texts into an HTML page, and turns the page's links back into
 * entry indexes. BuildTagPage chooses the cloud or the quick-tagging list, formats one piece per
 * entry and puts the result into the template. Entry indexes are positions in the state's entries
 * and are written into the links' texts, so a parsed index is only meaningful against the same
 * entry order. Nothing is kept between calls.
 */
#include "TagPage.h"

#include <QStringList>

#include <algorithm>
#include <climits>
#include <string>

#include "KestruneRes/ResourceIds.h"
#include "platform/format.h"
#include "platform/resource.h"
#include "platform/ui/res_text.h"

namespace kestruneui {
namespace {

constexpr char16_t kPageName[] = u"tag.html";
constexpr char16_t kRelatedMark[] = u"<!--Related-->";

// toHtmlEscaped leaves the apostrophe alone. It is replaced afterwards, since the other order
// would escape the ampersand of its entity again.
QString Escape(const QString& text) { return text.toHtmlEscaped().replace(u'\'', QStringLiteral("&#39;")); }

// printf over a resource text; nothing when the text does not take the arguments.
template <class... Args>
QString Fill(const QString& format, const Args&... args) {
  std::u16string out;
  if (!plat::Format(out, format.toStdU16String(), args...)) return {};
  return QString::fromStdU16String(out);
}

std::u16string U16(const QString& text) { return text.toStdU16String(); }

// Leading decimal digits, 0 without any; held at INT_MAX.
int LeadingNumber(QStringView text) {
  long long value = 0;
  for (QChar c : text) {
    if (c < u'0' || c > u'9') break;
    // Holding the value at each digit keeps the next multiplication within long long: "12ab" gives
    // 12 and "99999999999" gives 2147483647.
    value = std::min<long long>(value * 10 + (c.unicode() - u'0'), INT_MAX);
  }
  return static_cast<int>(value);
}

// Replaces the first mark only and leaves a page without it unchanged. A plain replacement, not
// printf, so other percent signs in the template survive.
QString Replaced(QString page, QStringView mark, const QString& text) {
  const qsizetype at = page.indexOf(mark);
  return at < 0 ? page : page.replace(at, mark.size(), text);
}

QString EntryName(const TagPageTexts& texts, const TagEntry& entry) {
  return Escape(entry.name.isEmpty() ? texts.unnamed : entry.name);
}

QString Cloud(const TagPageTexts& texts, const TagPageState& state) {
  int total = 0;
  // Entry 0 stands for all items and is left out, otherwise the total would count them again.
  for (std::size_t i = 1; i < state.entries.size(); ++i) total += state.entries[i].count;
  QString body;
  for (std::size_t i = 0; i < state.entries.size(); ++i) {
    const int index = static_cast<int>(i);
    const TagEntry& entry = state.entries[i];
    body += Fill(texts.entry, U16(TagEntryClass(index, entry.count, total, state.selected, state.dropIndex)), index,
                 U16(EntryName(texts, entry)), entry.count);
  }
  return body;
}

QString QuickList(const TagPageTexts& texts, const TagPageState& state) {
  QString rows;
  for (std::size_t i = 1; i < state.entries.size(); ++i) {
    // A mark list shorter than the entries leaves the remaining rows plain and unchecked.
    const QuickMark mark = i < state.quick->size() ? (*state.quick)[i] : QuickMark{};
    rows += Fill(texts.quickRow, mark.bold ? u"bold" : u"", static_cast<int>(i), mark.checked ? u"checked" : u"",
                 U16(EntryName(texts, state.entries[i])), state.entries[i].count);
  }
  return Fill(texts.quickList, U16(rows));
}

QString RelatedBlock(const TagPageTexts& texts, const std::vector<QString>& related) {
  QString joined;
  for (std::size_t j = 0; j < related.size(); ++j)
    joined += Fill(texts.relatedEntry, static_cast<int>(j), U16(Escape(related[j])));
  return Fill(texts.related, U16(joined));
}

}  // namespace

TagPageTexts LoadTagPageTexts(HMODULE module) {
  TagPageTexts texts;
  if (HRSRC found = FindResourceW(module, kPageName, RT_HTML)) {
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(module, found)));
    // The resource's own size bounds the text, so it needs no terminating zero.
    if (bytes) texts.page = QString::fromUtf8(bytes, static_cast<qsizetype>(SizeofResource(module, found)));
  }
  texts.entry = plat::ResText(module, IDS_TAG_ENTRY);
  texts.related = plat::ResText(module, IDS_TAG_RELATED);
  texts.relatedEntry = plat::ResText(module, IDS_TAG_RELATED_ENTRY);
  texts.quickRow = plat::ResText(module, IDS_TAG_QUICK_ROW);
  texts.quickList = plat::ResText(module, IDS_TAG_QUICK_LIST);
  texts.unnamed = plat::ResText(module, IDS_TAG_UNNAMED);
  return texts;
}

QString TagEntryClass(int index, int count, int total, const std::vector<int>& selected, int dropIndex) {
  // Whole-number division sets the steps: with a total of 100, a count of 25 is size3, 12 is size2
  // and 11 is size1. With a total below 4 the first step is 0, so even a count of 0 gets size3.
  QString text = count >= total / 4 ? QStringLiteral("size3") : count >= total / 8 ? QStringLiteral("size2")
                                                                                    : QStringLiteral("size1");
  if (std::find(selected.begin(), selected.end(), index) != selected.end()) text += QStringLiteral(" current");
  if (index == dropIndex) text += QStringLiteral(" dragover");
  return text;
}

QString BuildTagPage(const TagPageTexts& texts, const TagPageState& state) {
  const QString body = state.quick ? QuickList(texts, state) : Cloud(texts, state);
  // The body goes in before the related block, so a "%s" inside a related name cannot be taken for
  // the body's place. Names in the body are escaped and so cannot form the related mark.
  QString page = Replaced(texts.page, u"%s", body);
  if (!state.quick && !state.related.empty())
    page = Replaced(page, kRelatedMark, RelatedBlock(texts, state.related));
  return page;
}

// "#7x" is entry 7 and "##3" related entry 3, while "#" and "##" alone ask for nothing. "#q-5" and
// "#cancel" also read as entry 0 here, so a caller must test for those links first.
TagLink ParseTagHref(const QString& href) {
  if (href.size() < 2 || href[0] != u'#') return {};
  if (href[1] != u'#') return {TagLink::Entry, LeadingNumber(QStringView(href).mid(1))};
  if (href.size() == 2) return {};
  return {TagLink::Related, LeadingNumber(QStringView(href).mid(2))};
}

std::optional<int> DropIndexOfHref(const QString& href) {
  const TagLink link = ParseTagHref(href);
  // Index 0 covers both the all-items entry and links without digits, such as "#cancel".
  if (link.kind != TagLink::Entry || link.index == 0) return std::nullopt;
  return link.index;
}

std::optional<int> QuickCheckOfHref(const QString& href) {
  if (!href.startsWith(QStringLiteral("#q-")) || href.size() < 4) return std::nullopt;
  bool ok = false;
  // Unlike ParseTagHref, the whole rest must be a number: "#q-12" gives 12, but "#q-12a" or an
  // overflowing number gives none.
  const int index = href.mid(3).toInt(&ok);
  return ok && index > 0 ? std::optional(index) : std::nullopt;
}

// From {3, 5}, Ctrl on 7 gives {3, 5, 7} and Ctrl on 5 gives {3}. From {5}, Ctrl on 5 stays {5},
// so a selection never becomes empty.
std::vector<int> NextTagSelection(const std::vector<int>& current, int index, bool ctrl) {
  const bool allItemsOnly = current.size() == 1 && current.front() == 0;
  if (!ctrl || index == 0 || index == 1 || allItemsOnly) return {index};
  std::vector<int> next = current;
  const auto found = std::find(next.begin(), next.end(), index);
  if (found == next.end()) {
    next.push_back(index);
  } else if (next.size() > 1) {
    next.erase(found);
  }
  return next;
}

}  // namespace kestruneui
