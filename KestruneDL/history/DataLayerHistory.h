#pragma once
// The undo history of item changes: two stacks of at most 20 entries, each
// holding the images of the items one change touched, replayed through a
// worker of the published data layer. Owned by whoever created it (the
// frame); no lock, so one thread at a time.
#include <string>
#include <vector>

#include "IKestruneDataLayerHistory.h"
#include "IKestruneDataWorker.h"
#include "QuorPtr.h"

namespace kestrunedl {

class CKestruneDataLayerHistory : public IKestruneDataLayerHistory, public CQuorObjectRoot {
public:
  // Loads the description formats (IDS_HISTORY_COUNTED, IDS_HISTORY_TITLED) and
  // prefixes (IDS_UNDO_REDO_HELP).
  CKestruneDataLayerHistory();

  HRESULT Clear() override;
  HRESULT RecordOperation(IKestruneRecord** records, int count, HistoryKind kind) override;
  HRESULT UndoRedo(int steps) override;
  HRESULT GetState(int* undoCount, const char16_t*** undoTexts, int* redoCount,
                   const char16_t*** redoTexts) override;

private:
  // One image of a record: its id only, or the item as it was stored. An
  // image that could not be read is never written to the store.
  struct Image {
    quor::RootPtr<IKestruneRecord> record;
    bool readable = false;
  };
  struct Entry {
    HistoryKind kind = 0;
    std::vector<Image> images;
    std::u16string text;
  };
  enum class Side { Undo, Redo };

  std::u16string Describe(IKestruneRecord** records, int count, HistoryKind kind) const;
  Entry MakeEntry(IKestruneDataWorker* worker, IKestruneRecord** records, int count, HistoryKind kind,
                  Side side) const;
  void Push(Side side, Entry entry);
  // Replays the top entry of one stack through the worker and moves it to the
  // other; false (entry kept) when the worker call fails.
  bool Replay(IKestruneDataWorker* worker, Side source);
  // A re-inserted item has a new id: the images of every entry that still
  // name its old id take the new one.
  void RenumberImages(const std::vector<std::int64_t>& oldIds, const std::vector<IKestruneRecord*>& inserted);
  void RebuildTexts();

  std::vector<Entry> m_undo, m_redo;  // bottom first
  std::vector<const char16_t*> m_undoTexts, m_redoTexts;
  std::vector<std::u16string> m_formats;   // F[0] to F[4]
  std::vector<std::u16string> m_prefixes;  // P[0] undo, P[1] redo
};

}  // namespace kestrunedl
