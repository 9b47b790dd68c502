#pragma once
// The item-list controller: loads, sorts and holds the items of the current
// library view and the ids of the selected items. Published as
// "IKestruneItemListController" by the user-interface client.
#include <cstdint>

#include "IKestruneRecord.h"
#include "QuorCom.h"

// Bits of GetBusyState.
constexpr int ILC_BUSY_LOADING = 1;
constexpr int ILC_BUSY_STOPPING = 2;  // reported together with ILC_BUSY_LOADING
constexpr int ILC_BUSY_ICONS = 4;
constexpr int ILC_BUSY_ICONS_STOPPING = 8;  // reported together with ILC_BUSY_ICONS

// The first argument of GetInfo.
constexpr int ILC_INFO_STATUSCOUNT = 2;
constexpr int ILC_INFO_SORTCOLUMN = 4;
constexpr int ILC_INFO_SORTFIELD = 5;
constexpr int ILC_INFO_SEARCHING = 6;  // 1 while the list shows the results of a text search
// 1 while the list shows what it held before a load that could not reach the
// library (its connection lost): the rows are kept, but they are not current.
constexpr int ILC_INFO_NOTCURRENT = 7;
constexpr int ILC_INFO_SORTDIRECTION = 8;  // of the last sort: 1 descending, 0 ascending

class IKestruneItemListController : public IRoot {
public:
  virtual HRESULT AttachLibrary() = 0;
  virtual HRESULT Load() = 0;
  virtual HRESULT LoadSelection() = 0;
  // Mode 1 searches for `text`; any other mode repeats the previous load.
  virtual HRESULT Search(int mode, const char16_t* text) = 0;
  virtual HRESULT StopLoad() = 0;
  virtual HRESULT RestartIconGeneration() = 0;
  virtual HRESULT StopIconGeneration() = 0;
  // `reserved` is not written.
  virtual HRESULT GetBusyState(int* bits, int* reserved) = 0;
  // The queries of loaded data answer E_FAIL while the list worker is busy.
  virtual HRESULT GetItemCount(int* count) = 0;
  // Records carry no extra reference; valid until the next load or Reset.
  virtual HRESULT GetRecordAt(int index, IKestruneRecord** record) = 0;
  virtual HRESULT GetRecordById(std::int64_t id, IKestruneRecord** record) = 0;
  virtual HRESULT Sort() = 0;
  virtual HRESULT GetInfo(int what, int* value) = 0;
  // Keeps its slot; E_NOTIMPL.
  virtual HRESULT Reserved() = 0;
  // Kind 1: the controller's own array, valid until the selection changes;
  // for the user-interface thread. Other threads use CopySelection.
  virtual HRESULT GetSelection(int kind, const std::int64_t** ids, int* count) = 0;
  virtual HRESULT SetSelection(int kind, const std::int64_t* ids, int count) = 0;
  // Both arrays are CoTaskMemAlloc blocks the caller frees.
  virtual HRESULT GetColumns(int** fieldIds, int** order, int* count) = 0;
  // Kind 3: media texts of the loaded list and their counts, valid until the
  // next load; names and counts are written only when count > 0.
  virtual HRESULT GetGroupCounts(int kind, const char16_t* const** names, const int** counts, int* count) = 0;
  virtual HRESULT Reset() = 0;
  // Kind 1: a copy of the selection, safe from any thread: a CoTaskMemAlloc
  // block the caller frees (null when the selection is empty).
  virtual HRESULT CopySelection(int kind, std::int64_t** ids, int* count) = 0;

protected:
  ~IKestruneItemListController() = default;
};
