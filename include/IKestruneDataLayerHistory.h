#pragma once
// The undo history: record operations of a data worker kept as undo entries
// with before-images, replayed backwards (undo) and forwards (redo) through a
// worker of the data layer published as "IKestruneDataLayer".
#include <cstdint>

#include "IKestruneRecord.h"

using HistoryKind = std::int32_t;
constexpr HistoryKind HISTORY_INSERT = 1;
constexpr HistoryKind HISTORY_MODIFY = 2;
constexpr HistoryKind HISTORY_REMOVE = 3;

class IKestruneDataLayerHistory : public IRoot {
public:
  // Empties both stacks.
  virtual HRESULT Clear() = 0;
  // Pushes an undo entry for the records and empties the redo stack; always
  // S_OK. Called after inserting and before modifying or removing.
  virtual HRESULT RecordOperation(IKestruneRecord** records, int count, HistoryKind kind) = 0;
  // steps < 0 undoes -steps entries, steps > 0 redoes steps entries.
  virtual HRESULT UndoRedo(int steps) = 0;
  // The entry texts of each stack, bottom first; each texts pointer is set
  // only when its stack is not empty and stays valid until the next change.
  virtual HRESULT GetState(int* undoCount, const char16_t*** undoTexts, int* redoCount,
                           const char16_t*** redoTexts) = 0;

protected:
  ~IKestruneDataLayerHistory() = default;
};
