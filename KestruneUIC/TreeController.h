#pragma once
// The library tree controller: the fixed nodes, the categories of the
// library and the status-mode nodes (status values, contacts, due-date
// ranges), the current selection, and the category writes.
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "IKestruneDataLayer.h"
#include "IKestruneInfo.h"
#include "IKestruneTreeController.h"
#include "IStringUtil.h"
#include "ITimeUtil.h"
#include "QuorPtr.h"
#include "TreeNodes.h"

namespace kestruneuic {

// The local time now; tests replace it.
using LocalClock = std::function<SYSTEMTIME()>;

// From and to, as OLE automation dates.
struct DateRange {
  double bounds[2] = {0, 0};
  bool valid = false;
};

class CKestruneTreeController : public IKestruneTreeController, public CQuorObjectRoot {
public:
  CKestruneTreeController();
  CKestruneTreeController(IKestruneInfo* info, LocalClock clock);

  HRESULT AttachLibrary() override;
  HRESULT Load(int, int, int*) override;
  HRESULT RefreshCounts(int, int, int*) override;
  HRESULT GetNodeCount(TREEKIND kind, int* count) override;
  HRESULT GetNodeIdAt(TREEKIND kind, int index, int* id) override;
  HRESULT GetNode(TREEKIND kind, int id, const char16_t** name, TREENODEINFO** info) override;
  HRESULT GetNodeNamePath(TREEKIND kind, int id, int what, const char16_t* const** names, int* count) override;
  HRESULT GetNodeArray(TREEKIND kind, int id, int what, const int** values, int* count) override;
  HRESULT GetDateRange(TREEKIND kind, int id, int what, const double** range, int* count) override;
  HRESULT GetSelection(int kind, int** selection) override;
  HRESULT UpdateNode(TREEKIND kind, int id, const char16_t* name, const TREENODEINFO* info) override;
  HRESULT SetNodeArray(TREEKIND kind, int id, int what, const int* values, int count) override;
  HRESULT SaveCategories(int type, const char16_t* const* names, const int* ids, const int* parents, const int* icons,
                         int count) override;
  HRESULT DeleteOrphans(int kind, int, int) override;

  // For tests: take this layer in place of the published one.
  void AttachLayer(IKestruneDataLayer* layer) { m_layer = layer; }
  // The contact id a target node stands for; -1 when it is none.
  std::int64_t ContactOfNode(int node) const;

private:
  NodeSet* Set(TREEKIND kind);
  int Option(int* cell) const { return cell ? *cell : 0; }
  void MakeFixedNodes();
  void LoadCategories();
  void LoadStatusNodes();
  void AddStatusCounts(IKestruneDataWorker* worker);
  void AddTargetCounts(IKestruneDataWorker* worker);
  void AddDateCounts(IKestruneDataWorker* worker);
  void ComputeDateRanges();
  std::u16string DateRangeName(int u) const;
  // A due date before today (the controller's clock) has passed; 0 or none
  // is no due date.
  bool IsOverdue(const std::optional<double>& due) const;
  void RefreshCategoryCounts();
  bool SaveSelectedCategory(IKestruneDataWorker* worker);
  bool SaveCategoryTable(IKestruneDataWorker* worker, const char16_t* const* names, const int* ids,
                         const int* parents, const int* icons, int count);
  std::u16string StatusName(int status) const;

  IKestruneInfo* m_info = nullptr;
  int* m_organizeMode = nullptr;
  int* m_readOnly = nullptr;
  LocalClock m_clock;
  IKestruneDataLayer* m_layer = nullptr;
  quor::RootPtr<IStringUtil> m_strings;
  quor::RootPtr<ITimeUtil> m_time;
  std::vector<std::u16string> m_statusNames;
  std::vector<std::u16string> m_rootNames;
  std::vector<std::u16string> m_dateTexts;
  // The status-mode nodes that hold a loan past its due date.
  std::set<int> m_overdue;
  NodeSet m_fixed;
  NodeSet m_categories;
  NodeSet m_status;
  std::map<int, std::int64_t> m_contactOfNode;
  std::array<DateRange, DATE_RANGE_COUNT> m_ranges{};
  // Categories this client deleted by a table save: DeleteOrphans removes
  // only their items.
  std::set<int> m_deletedCategories;
  int m_selection = 0;
};

}  // namespace kestruneuic
