/*
 * Keeps the tag list with its counts, the user's tag selection and the tags that occur together
 * with it, and writes tag changes to the selected items. Load fills m_tags and derives m_list from
 * it in the same order, so an index from a caller fits both. Entries 0 and 1 are fixed: all items
 * and untagged. SelectTags works on m_list and then looks up the co-occurring tags, so Load must
 * come first. Edits go through EditSelectedItems, which changes copies of the records and stores
 * them in one call.
 */
#include "TagController.h"

#include <algorithm>

#include "KestruneQueryIds.h"
#include "KestruneRes/ResourceIds.h"
#include "QuorPtr.h"
#include "QuorPublished.h"
#include "StoreCalls.h"
#include "TextTools.h"
#include "platform/text.h"

namespace kestruneuic {

namespace {
constexpr std::u16string_view kLineBreak = u"\r\n";
// In the map a tab sorts directly after the empty string and before printable text, which puts the
// untagged entry at index 1, behind all items at index 0.
const std::u16string kUntaggedKey = u"\t";
constexpr int kUntaggedBuffer = 259;  // read into a 260-character buffer

// The lines of a tag text, trimmed of spaces and CR.
std::vector<std::u16string> TagLines(std::u16string_view text) {
  std::vector<std::u16string> lines;
  // Splitting at the line feed alone also handles texts without carriage returns; the trim removes
  // the ones that are there.
  for (const std::u16string& line : plat::Split(text, u"\n", plat::EmptyParts::DropUnlessUnsplit))
    lines.emplace_back(plat::Trim(line, u" \r"));
  return lines;
}

IKestruneInfo* PublishedInfo() { return quor::Find<IKestruneInfo>(); }
}  // namespace

void TagList::Assign(const std::map<std::u16string, int>& tags) {
  texts.clear();
  counts.clear();
  for (const auto& [text, count] : tags) {
    texts.push_back(text);
    counts.push_back(count);
  }
  names.clear();
  // The pointers are taken once texts is complete: a growing vector moves its strings, and a short
  // string keeps its characters inside the object, so earlier pointers would dangle.
  for (const std::u16string& text : texts) names.push_back(text.c_str());
}

CKestruneTagController::CKestruneTagController() : CKestruneTagController(PublishedInfo()) {}

CKestruneTagController::CKestruneTagController(IKestruneInfo* info) {
  AdoptResourceModule();
  if (info) info->GetIntPtr(InfoIntOption::ReadOnly, &m_readOnly);
  m_untagged = LoadModuleString(IDS_TAG_UNTAGGED, kUntaggedBuffer);
  m_allItems = LoadModuleString(IDS_TAG_ALL_ITEMS, kUntaggedBuffer);
}

HRESULT CKestruneTagController::AttachLibrary() {
  AttachReferences(quor::Find<IKestruneDataLayer>(), quor::Find<IKestruneSQL>(),
                   quor::Find<IKestruneItemListController>());
  return S_OK;
}

void CKestruneTagController::AttachReferences(IKestruneDataLayer* layer, IKestruneSQL* sql,
                                              IKestruneItemListController* items) {
  m_layer = layer;
  m_sql = sql;
  m_items = items;
}

HRESULT CKestruneTagController::Load() {
  // Both fixed entries exist before anything is counted, so indexes 0 and 1 are valid below even
  // without a data worker.
  m_tags = {{u"", 0}, {kUntaggedKey, 0}};
  m_list.Clear();
  if (WorkerLease worker(m_layer); worker) {
    // The order matters: CountTags uses the empty key for the untagged sum and copies it to the
    // tab key, then CountAllItems overwrites the empty key with the total.
    CountTags(worker.get());
    CountAllItems(worker.get());
  }
  // A selection outlives a reload if its indexes are still within the new list; an empty or
  // out-of-range one falls back to entry 0.
  const bool selectionValid =
      !m_selected.empty() && std::all_of(m_selected.begin(), m_selected.end(), [this](int index) {
        return index >= 0 && index < static_cast<int>(m_tags.size());
      });
  if (!selectionValid) {
    m_selected = {0};
    m_selectedTexts = {m_allItems};
    m_selectedNames = {m_selectedTexts.front().c_str()};
  }
  m_list.Assign(m_tags);
  // The labels replace the two keys in the display list only; m_tags keeps the keys. The name
  // pointers are taken again because assigning a string can move its buffer.
  m_list.texts[0] = m_allItems;
  m_list.texts[1] = m_untagged;
  m_list.names[0] = m_list.texts[0].c_str();
  m_list.names[1] = m_list.texts[1].c_str();
  return S_OK;
}

void CKestruneTagController::CountTags(IKestruneDataWorker* worker) {
  RecordSetLease set(worker, QUERY_TAG_COUNTS, nullptr, nullptr);
  std::map<std::u16string, int> sums;
  for (int row = 0; row < set.Count(); ++row) {
    IKestruneRecord* record = set.At(row);
    const auto count = IntField(record, KFIELD_RATING);
    if (!count) continue;
    const char16_t* text = TextField(record, KFIELD_TAG);
    sums[text ? text : u""] += *count;
  }
  // A record can carry several tags, one per line, and counts for each of them: a sum of 2 for
  // "A\r\nB" and 3 for "A" gives A 5 and B 2.
  for (const auto& [text, count] : sums) {
    for (const std::u16string& piece : plat::Split(text, kLineBreak, plat::EmptyParts::DropUnlessUnsplit))
      m_tags[piece] += count;
  }
  m_tags[kUntaggedKey] = m_tags[u""];
}

// Only the number of all items is wanted: the store's totals count them (the
// second row) instead of listing every id.
void CKestruneTagController::CountAllItems(IKestruneDataWorker* worker) {
  RecordSetLease totals(worker, QUERY_TOTALS, nullptr, nullptr);
  if (totals.Count() != 2) return;
  if (const auto items = IntField(totals.At(1), KFIELD_RATING)) m_tags[u""] = *items;
}

HRESULT CKestruneTagController::GetTags(int kind, const char16_t* const** names, const int** counts, int* count) {
  const TagList* list = nullptr;
  switch (kind) {
    case 1: list = &m_list; break;
    case 2: list = &m_cooccurring; break;
    case 3: {
      // Counted afresh from the item selection at each call. The pointers handed out for kind 3
      // therefore hold only until the next such call, which refills m_selectionTags.
      std::map<std::u16string, int> sums;
      for (std::int64_t id : SelectedItems()) {
        IKestruneRecord* record = nullptr;
        if (!m_items || FAILED(m_items->GetRecordById(id, &record)) || !record) continue;
        const char16_t* text = TextField(record, KFIELD_TAG);
        if (!text) {
          ++sums[u""];
          continue;
        }
        for (const std::u16string& piece : plat::Split(text, kLineBreak, plat::EmptyParts::DropUnlessUnsplit))
          ++sums[piece];
      }
      m_selectionTags.Assign(sums);
      list = &m_selectionTags;
      break;
    }
    default: return E_FAIL;
  }
  if (!count) return E_FAIL;
  *count = static_cast<int>(list->names.size());
  // For an empty list the two output pointers are not written, so the caller has to look at the
  // count first.
  if (*count > 0) {
    if (names) *names = list->names.data();
    if (counts) *counts = list->counts.data();
  }
  return S_OK;
}

// The caller gets a pointer into m_selected, which can become invalid with the next SelectTags or
// Load.
HRESULT CKestruneTagController::GetSelectedTagIndexes(int kind, const int** indexes, int* count) {
  if (kind != 1 || !indexes || !count) return E_FAIL;
  *indexes = m_selected.empty() ? nullptr : m_selected.data();
  *count = static_cast<int>(m_selected.size());
  return S_OK;
}

HRESULT CKestruneTagController::GetSelectedTagNames(int kind, const char16_t* const** names, int* count) {
  if (kind != 2 || !names || !count) return E_FAIL;
  *names = m_selectedNames.empty() ? nullptr : m_selectedNames.data();
  *count = static_cast<int>(m_selectedNames.size());
  return S_OK;
}

HRESULT CKestruneTagController::SelectTags(int kind, const int* indexes, int count) {
  if (kind != 1 || count < 0 || (count > 0 && !indexes)) return E_FAIL;
  // The indexes are checked before anything changes, so a bad one leaves the previous selection as
  // it was.
  for (int i = 0; i < count; ++i) {
    if (indexes[i] < 0 || indexes[i] >= static_cast<int>(m_list.names.size())) return E_FAIL;
  }
  m_selected.assign(indexes, indexes + count);
  m_selectedTexts.clear();
  for (int index : m_selected) m_selectedTexts.push_back(m_list.texts[static_cast<std::size_t>(index)]);
  m_selectedNames.clear();
  for (const std::u16string& text : m_selectedTexts) m_selectedNames.push_back(text.c_str());
  m_cooccurring.Clear();
  if (count == 0) return S_OK;
  FindCooccurring();
  return S_OK;
}

void CKestruneTagController::FindCooccurring() {
  std::map<std::u16string, int> found;
  // Entry 0 alone sets no tag to search with, so the lease is given no layer and the result is an
  // empty co-occurring list.
  const bool allItemsOnly = m_selected.size() == 1 && m_selected.front() == 0;
  WorkerLease worker(allItemsOnly ? nullptr : m_layer);
  if (worker && m_sql) {
    std::vector<std::string> utf8;
    for (const std::u16string& text : m_selectedTexts) utf8.push_back(plat::Utf16ToUtf8(text));
    std::vector<const char*> pointers;
    // Taken in a second loop, since utf8 may move its strings while it grows.
    for (const std::string& text : utf8) pointers.push_back(text.c_str());
    char* where = nullptr;
    const HRESULT hr = m_sql->BuildWhere(SQLFILTER_TAGS, SQLTAIL_GROUPBY, nullptr, 0, pointers.data(),
                                         static_cast<int>(pointers.size()), nullptr, 0, &where);
    // Takes ownership before the result is checked, so the text is freed on failure too, and stays
    // alive while the record set below uses it.
    const TaskText owned(where);
    if (SUCCEEDED(hr) && where) {
      RecordSetLease set(worker.get(), QUERY_DISTINCT_TAGS, where, TextParameters(m_selectedTexts));
      for (int row = 0; row < set.Count(); ++row) {
        const char16_t* text = TextField(set.At(row), KFIELD_TAG);
        if (!text || !*text) continue;
        for (const std::u16string& piece : plat::Split(text, kLineBreak, plat::EmptyParts::DropUnlessUnsplit))
          found.emplace(piece, 0);
      }
    }
  }
  // The selected tags occur in the found records as well; without this they would be listed as
  // their own companions.
  for (const std::u16string& selected : m_selectedTexts) found.erase(selected);
  m_cooccurring.Assign(found);
}

std::vector<std::int64_t> CKestruneTagController::SelectedItems() const {
  std::int64_t* ids = nullptr;
  int count = 0;
  if (!m_items || FAILED(m_items->CopySelection(1, &ids, &count)) || !ids) return {};
  // The ids are copied so that the task-memory block can be freed here and callers have nothing to
  // release.
  std::vector<std::int64_t> copy(ids, ids + count);
  CoTaskMemFree(ids);
  return copy;
}

// Applies change to a copy of each selected item that can be read and skips the others. No
// selection, no worker or no readable item counts as success with nothing stored; E_FAIL comes
// only from ModifyRecords.
HRESULT CKestruneTagController::EditSelectedItems(const std::function<void(IKestruneRecord*)>& change) {
  const std::vector<std::int64_t> selected = SelectedItems();
  if (selected.empty()) return S_OK;
  WorkerLease worker(m_layer);
  if (!worker) return S_OK;
  std::vector<quor::RootPtr<IKestruneRecord>> edited;
  for (std::int64_t id : selected) {
    quor::RootPtr<IKestruneRecord> copy = ReadItem(worker.get(), id);
    if (!copy) continue;
    change(copy.get());
    edited.push_back(std::move(copy));
  }
  if (edited.empty()) return S_OK;
  std::vector<IKestruneRecord*> raw;
  // The raw pointers are borrowed from edited, which must stay alive until ModifyRecords returns.
  for (auto& record : edited) raw.push_back(record.get());
  return SUCCEEDED(worker.get()->ModifyRecords(raw.data(), static_cast<int>(raw.size()))) ? S_OK : E_FAIL;
}

HRESULT CKestruneTagController::AddTagToSelectedItems(int index) {
  if (ReadOnly()) return E_FAIL;
  // Entry 0 stands for all items and is no tag to add, so it is accepted without effect, like an
  // index past the end.
  if (index <= 0 || index >= static_cast<int>(m_tags.size())) return S_OK;
  const std::u16string tag = std::next(m_tags.begin(), index)->first;
  return EditSelectedItems([&](IKestruneRecord* record) {
    // Choosing the untagged entry removes the whole tag text instead of adding a line.
    if (index == 1) {
      record->RemoveString(KFIELD_TAG);
      return;
    }
    const char16_t* text = TextField(record, KFIELD_TAG);
    if (!text || !*text) {
      record->SetString(KFIELD_TAG, tag.c_str());
      return;
    }
    // A tag already present in another case is not added twice: "Home" leaves "Work\r\nhome"
    // unchanged, while "Work" becomes "Work\r\nHome".
    for (const std::u16string& line : TagLines(text)) {
      if (StrCmpIW(line, tag) == 0) return;
    }
    record->SetString(KFIELD_TAG, (std::u16string(text) + u"\r\n" + tag).c_str());
  });
}

// Replaces the whole tag text of the items in the current selection, which EditSelectedItems
// fetches itself. A null text is treated like an empty one and removes the field.
HRESULT CKestruneTagController::SetSelectedItemsTags(const std::int64_t*, int, const char16_t* text) {
  if (ReadOnly()) return E_FAIL;
  const std::u16string tags = text ? text : u"";
  return EditSelectedItems([&](IKestruneRecord* record) {
    if (tags.empty()) {
      record->RemoveString(KFIELD_TAG);
    } else {
      record->SetString(KFIELD_TAG, tags.c_str());
    }
  });
}

}  // namespace kestruneuic
