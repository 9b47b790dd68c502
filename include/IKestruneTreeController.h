#pragma once
// The library tree controller: the model of the library tree and of the
// current view's selected node. Published as "IKestruneTreeController" by the
// user-interface client.
#include <cstdint>

#include "QuorCom.h"

// Node sets.
using TREEKIND = std::int32_t;
constexpr TREEKIND TREEKIND_FIXED = 1;
constexpr TREEKIND TREEKIND_CATEGORY = 2;
constexpr TREEKIND TREEKIND_STATUS = 3;

// Node ids. Categories use their record ids (0 and up); the fixed nodes,
// the status-mode nodes and the tree view's placeholder use these.
constexpr int NodeId(std::uint32_t value) { return static_cast<int>(value); }
constexpr int NODE_LIBRARY = NodeId(0xA0000001);
constexpr int NODE_UNFILED = NodeId(0xA0000002);
constexpr int NODE_WITHSTATUS = NodeId(0xA0000003);
constexpr int NODE_FAVORITES = NodeId(0xA0000004);
constexpr int NODE_PAGE_A = NodeId(0xA0000005);
constexpr int NODE_PAGE_B = NodeId(0xA0000006);
constexpr int NODE_HOLDING = NodeId(0xA0000007);
constexpr int NODE_PLACEHOLDER = NodeId(0xAFFF0001);
constexpr int NODE_STATUS_ROOT = NodeId(0xA0001001);
constexpr int NODE_STATUS_NONE = NodeId(0xA0001002);
constexpr int NODE_STATUS_BASE = NodeId(0xA0001003);  // + status value 0..9
constexpr int NODE_TARGET_ROOT = NodeId(0xA0005001);
constexpr int NODE_TARGET_BASE = NodeId(0xA0005002);  // + contact node number
constexpr int NODE_TARGET_LAST = NODE_TARGET_BASE + 16382;
constexpr int NODE_DATE_ROOT = NodeId(0xA0009001);
constexpr int NODE_DATE_FIRST = NodeId(0xA0009002);  // + date range 0..10
constexpr int NODE_DATE_LAST = NODE_DATE_FIRST + 10;
constexpr int DATE_RANGE_COUNT = 11;

// The "what" argument of the array queries.
constexpr int NODEARRAY_NAMEPATH = 1;
constexpr int NODEARRAY_ANCESTORS = 2;
constexpr int NODEARRAY_DESCENDANTS = 3;
constexpr int NODEARRAY_FIELDSET = 4;
constexpr int NODEARRAY_FIELDORDER = 5;
constexpr int NODEARRAY_DATERANGE = 6;
// Status-mode contact and due-date nodes: one value, 1 when the node holds a
// loan past its due date, else 0.
constexpr int NODEARRAY_OVERDUE = 7;

// The information block of a node.
struct TREENODEINFO {
  std::int32_t icon;
  std::int32_t id;
  std::int32_t parent;       // -1 for a root
  std::int32_t count;
  std::int32_t sort;         // -1 for the fixed nodes
  std::int32_t direction;    // 1 descending; -1 for the fixed nodes
  std::int32_t hasChildren;  // 1 or 0
};
static_assert(sizeof(TREENODEINFO) == 28);

class IKestruneTreeController : public IRoot {
public:
  virtual HRESULT AttachLibrary() = 0;
  // The arguments are not read.
  virtual HRESULT Load(int unused1, int unused2, int* unused3) = 0;
  virtual HRESULT RefreshCounts(int unused1, int unused2, int* unused3) = 0;
  virtual HRESULT GetNodeCount(TREEKIND kind, int* count) = 0;
  virtual HRESULT GetNodeIdAt(TREEKIND kind, int index, int* id) = 0;
  virtual HRESULT GetNode(TREEKIND kind, int id, const char16_t** name, TREENODEINFO** info) = 0;
  virtual HRESULT GetNodeNamePath(TREEKIND kind, int id, int what, const char16_t* const** names, int* count) = 0;
  virtual HRESULT GetNodeArray(TREEKIND kind, int id, int what, const int** values, int* count) = 0;
  virtual HRESULT GetDateRange(TREEKIND kind, int id, int what, const double** range, int* count) = 0;
  // Kind 1: the address of the current-selection node id, which callers read
  // and write in place. E_FAIL for another kind, output untouched.
  virtual HRESULT GetSelection(int kind, int** selection) = 0;
  virtual HRESULT UpdateNode(TREEKIND kind, int id, const char16_t* name, const TREENODEINFO* info) = 0;
  virtual HRESULT SetNodeArray(TREEKIND kind, int id, int what, const int* values, int count) = 0;
  virtual HRESULT SaveCategories(int type, const char16_t* const* names, const int* ids, const int* parents,
                                 const int* icons, int count) = 0;
  // The last two arguments are not read.
  virtual HRESULT DeleteOrphans(int kind, int unused1, int unused2) = 0;
};
