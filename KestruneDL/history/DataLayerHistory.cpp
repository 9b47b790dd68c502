/*
 * Records item changes as entries on an undo and a redo stack and replays them against the store.
 * RecordOperation builds an entry with MakeEntry, pushes it and empties the redo stack; UndoRedo
 * lets Replay run the opposite or the same change through a worker and move the entry across as a
 * freshly built one. Ids change when items are inserted again, so RenumberImages keeps both stacks
 * in step. Each path that alters a stack ends in RebuildTexts, because GetState hands out pointers
 * into the entries' texts.
 */
#include "DataLayerHistory.h"

#include <algorithm>
#include <map>

#include "IKestruneDataLayer.h"
#include "IKestruneRecordSet.h"
#include "KestruneQueryIds.h"
#include "KestruneRes/ResourceIds.h"
#include "QuorPublished.h"
#include "KestruneStoreClient.h"
#include "Record.h"
#include "TextParts.h"
#include "platform/resource.h"

namespace kestrunedl {
namespace {

constexpr std::size_t kMaxUndoEntries = 20;
constexpr std::size_t kTitleLength = 20;

// Parts of the description formats.
enum : std::size_t { kSeveralInserted, kSeveralModified, kRemoved, kOneInserted, kOneModified };

quor::RootPtr<IKestruneRecord> NewRecord(int type) {
  quor::RootPtr<IKestruneRecord> record(
      static_cast<IKestruneRecord*>(QuorNewObject<CKestruneRecord, IKestruneRecord>()));
  record->SetType(type);
  return record;
}

int TypeOf(IKestruneRecord* record) {
  int type = RECORD_TYPE_NONE;
  record->GetType(&type);
  return type;
}

std::int64_t IdOf(IKestruneRecord* record) {
  std::int64_t id = -1;
  record->GetInt64(KFIELD_ID, &id);
  return id;
}

std::vector<std::u16string> LoadParts(IStringUtil* util, HMODULE resource, std::initializer_list<UINT> ids) {
  std::vector<std::u16string> all;
  for (const UINT id : ids) {
    std::vector<std::u16string> parts;
    if (SplitText(util, plat::LoadResString(resource, id).c_str(), u"|", &parts))
      all.insert(all.end(), parts.begin(), parts.end());
  }
  return all;
}

// Which images an entry takes: ids only, or the items as stored.
bool TakesStoredImages(HistoryKind kind, bool undoEntry) {
  // Undoing an insert or redoing a remove only deletes, for which ids are enough; the other cases
  // write items back and need their contents.
  return undoEntry ? kind != HISTORY_INSERT : kind != HISTORY_REMOVE;
}

}  // namespace

CKestruneDataLayerHistory::CKestruneDataLayerHistory() {
  const quor::RootPtr<IStringUtil> util = CreateStringUtil();
  HMODULE resource = nullptr;
  QuorGetResource(&resource);
  // The order of the ids fixes the indexes of the format enum, and a string that fails to split
  // moves the later parts down.
  m_formats = LoadParts(util.get(), resource, {IDS_HISTORY_COUNTED, IDS_HISTORY_TITLED});
  m_prefixes = LoadParts(util.get(), resource, {IDS_UNDO_REDO_HELP});
}

std::u16string CKestruneDataLayerHistory::Describe(IKestruneRecord** records, int count, HistoryKind kind) const {
  std::u16string title;
  const char16_t* text = nullptr;
  if (count > 0 && SUCCEEDED(records[0]->GetString(KFIELD_TITLE, &text))) title = text;
  // A 25-character title becomes its first 20 characters plus three dots, 23 in all; one of
  // exactly 20 stays whole.
  if (title.size() > kTitleLength) title = title.substr(0, kTitleLength) + u"...";
  switch (kind) {
    case HISTORY_INSERT:
      return count > 1 ? FormatOrEmpty(PartOrEmpty(m_formats, kSeveralInserted), count)
                       : FormatOrEmpty(PartOrEmpty(m_formats, kOneInserted), title);
    case HISTORY_MODIFY:
      return count > 1 ? FormatOrEmpty(PartOrEmpty(m_formats, kSeveralModified), count)
                       : FormatOrEmpty(PartOrEmpty(m_formats, kOneModified), title);
    case HISTORY_REMOVE:
      return FormatOrEmpty(PartOrEmpty(m_formats, kRemoved), count);
    default:
      return {};
  }
}

CKestruneDataLayerHistory::Entry CKestruneDataLayerHistory::MakeEntry(IKestruneDataWorker* worker,
                                                                      IKestruneRecord** records, int count,
                                                                      HistoryKind kind, Side side) const {
  Entry entry;
  entry.kind = kind;
  const bool stored = TakesStoredImages(kind, side == Side::Undo);
  for (int i = 0; i < count; ++i) {
    const int type = TypeOf(records[i]);
    const std::int64_t id = IdOf(records[i]);
    Image image{NewRecord(type), false};
    if (stored) {
      // The item as stored, with all its attachment contents.
      const auto copy = [&](IKestruneRecord* item) { image.record->CopyFrom(item, 0); };
      // An image stays in the entry even when unreadable, so that counts and descriptions still
      // cover it; Replay leaves it out of the store calls.
      image.readable = type == RECORD_TYPE_ITEM && id >= 0 && kestrune::VisitItem(worker, id, copy);
    } else {
      image.record->SetInt64(KFIELD_ID, id);
      image.readable = id >= 0;
    }
    entry.images.push_back(std::move(image));
  }
  const std::u16string& prefix = PartOrEmpty(m_prefixes, side == Side::Undo ? 0 : 1);
  entry.text = prefix + u" " + Describe(records, count, kind);
  return entry;
}

void CKestruneDataLayerHistory::Push(Side side, Entry entry) {
  // Redo needs no limit of its own: it only receives entries taken from undo, and recording
  // empties it, so both stacks together hold at most 20.
  if (side == Side::Undo && m_undo.size() >= kMaxUndoEntries) m_undo.erase(m_undo.begin());
  (side == Side::Undo ? m_undo : m_redo).push_back(std::move(entry));
}

HRESULT CKestruneDataLayerHistory::Clear() {
  m_undo.clear();
  m_redo.clear();
  RebuildTexts();
  return S_OK;
}

// For a modify or remove, this must run before the store changes, since MakeEntry reads the old
// items from the store; for an insert the records must already carry their new ids.
HRESULT CKestruneDataLayerHistory::RecordOperation(IKestruneRecord** records, int count, HistoryKind kind) {
  const kestrune::WorkerLease worker(quor::Find<IKestruneDataLayer>());
  if (!worker.get()) return S_OK;
  if (!records || count < 0) count = 0;
  // Redo entries assume the state before this change, so they cannot be replayed after it.
  m_redo.clear();
  Push(Side::Undo, MakeEntry(worker.get(), records, count, kind, Side::Undo));
  RebuildTexts();
  return S_OK;
}

bool CKestruneDataLayerHistory::Replay(IKestruneDataWorker* worker, Side source) {
  Entry& entry = (source == Side::Undo ? m_undo : m_redo).back();
  const Side target = source == Side::Undo ? Side::Redo : Side::Undo;
  // The operation that reverses (undo) or repeats (redo) the entry.
  const HistoryKind kind = entry.kind;
  const bool insert = source == Side::Undo ? kind == HISTORY_REMOVE : kind == HISTORY_INSERT;
  const bool remove = source == Side::Undo ? kind == HISTORY_INSERT : kind == HISTORY_REMOVE;

  std::vector<IKestruneRecord*> records;  // the entry's images, for the description
  std::vector<IKestruneRecord*> writable;  // the images the store may act on
  std::vector<std::int64_t> ids;
  // ids and writable fill together, so equal indexes name the same item; RenumberImages pairs them
  // that way after the insert.
  for (const Image& image : entry.images) {
    records.push_back(image.record.get());
    if (!image.readable) continue;
    writable.push_back(image.record.get());
    ids.push_back(IdOf(image.record.get()));
  }
  const int count = static_cast<int>(records.size());

  // Images of items about to change are read before the change; re-inserted
  // items get new ids, so their id images are taken after the insert.
  Entry moved;
  if (!insert) moved = MakeEntry(worker, records.data(), count, kind, target);
  HRESULT hr = S_OK;
  const int n = static_cast<int>(writable.size());
  if (n > 0) {
    if (insert) {
      hr = worker->InsertRecords(writable.data(), n);
      if (SUCCEEDED(hr)) RenumberImages(ids, writable);
    } else if (remove) {
      hr = worker->RemoveRecords(RECORD_TYPE_ITEM, ids.data(), n);
    } else if (kind == HISTORY_MODIFY) {
      hr = worker->ModifyRecords(writable.data(), n);
    }
  }
  if (FAILED(hr)) return false;
  // Built before the pop, since records points at images the popped entry owns.
  if (insert) moved = MakeEntry(worker, records.data(), count, kind, target);
  (source == Side::Undo ? m_undo : m_redo).pop_back();
  Push(target, std::move(moved));
  return true;
}

HRESULT CKestruneDataLayerHistory::UndoRedo(int steps) {
  const kestrune::WorkerLease worker(quor::Find<IKestruneDataLayer>());
  if (!worker.get()) return E_FAIL;
  // UndoRedo(0) moves no entry but still sets this on the worker.
  worker.get()->SetSuppressHistory(SUPPRESS_HISTORY);
  if (steps == 0) return S_OK;
  const Side source = steps < 0 ? Side::Undo : Side::Redo;
  // Widened before negating, since -INT_MIN does not fit an int; steps of -3 gives k = 3 on the
  // undo stack.
  const std::size_t k = steps < 0 ? static_cast<std::size_t>(-static_cast<std::int64_t>(steps))
                                  : static_cast<std::size_t>(steps);
  // Too few entries refuse the whole request before any step runs.
  if ((source == Side::Undo ? m_undo : m_redo).size() < k) return E_FAIL;
  HRESULT hr = S_OK;
  // A failing step ends the loop, but steps already replayed stay done, so the texts are rebuilt
  // either way.
  for (std::size_t i = 0; i < k && hr == S_OK; ++i) {
    if (!Replay(worker.get(), source)) hr = E_FAIL;
  }
  RebuildTexts();
  return hr;
}

void CKestruneDataLayerHistory::RenumberImages(const std::vector<std::int64_t>& oldIds,
                                               const std::vector<IKestruneRecord*>& inserted) {
  std::map<std::int64_t, std::int64_t> newIds;
  for (std::size_t i = 0; i < oldIds.size(); ++i) newIds[oldIds[i]] = IdOf(inserted[i]);
  for (std::vector<Entry>* stack : {&m_undo, &m_redo}) {
    for (Entry& entry : *stack) {
      for (Image& image : entry.images) {
        // The inserted images themselves already hold their new ids.
        if (std::find(inserted.begin(), inserted.end(), image.record.get()) != inserted.end()) continue;
        // Each image is looked up once by its old id: if 7 became 12 and 12 became 15, an image
        // naming 7 ends at 12, not 15.
        const auto found = newIds.find(IdOf(image.record.get()));
        if (found != newIds.end()) image.record->SetInt64(KFIELD_ID, found->second);
      }
    }
  }
}

void CKestruneDataLayerHistory::RebuildTexts() {
  const auto rebuild = [](const std::vector<Entry>& entries, std::vector<const char16_t*>* texts) {
    texts->clear();
    // The pointers lead into the entries' own strings, so they are stale once a stack changes,
    // until this runs again.
    for (const Entry& entry : entries) texts->push_back(entry.text.c_str());
  };
  rebuild(m_undo, &m_undoTexts);
  rebuild(m_redo, &m_redoTexts);
}

HRESULT CKestruneDataLayerHistory::GetState(int* undoCount, const char16_t*** undoTexts, int* redoCount,
                                            const char16_t*** redoTexts) {
  if (undoCount) *undoCount = static_cast<int>(m_undoTexts.size());
  if (redoCount) *redoCount = static_cast<int>(m_redoTexts.size());
  // An empty stack leaves the caller's text pointer untouched, so the count must be checked first.
  if (undoTexts && !m_undoTexts.empty()) *undoTexts = m_undoTexts.data();
  if (redoTexts && !m_redoTexts.empty()) *redoTexts = m_redoTexts.data();
  return S_OK;
}

}  // namespace kestrunedl
