/*
 * Builds the nodes of the library tree from record sets and hands them out by kind, id or index.
 * The organize mode decides at the time of the call whether Load and RefreshCounts work on the
 * categories or on the status nodes. The getters return pointers into the node sets, so what a
 * caller holds lasts only until the next rebuild of that set. UpdateNode and SetNodeArray change a
 * category in memory; it reaches the store through SaveCategories.
 */
#include "TreeController.h"

#include "KestruneQueryIds.h"
#include "KestruneRes/ResourceIds.h"
#include "QuorPublished.h"
#include "StoreCalls.h"
#include "TextTools.h"
#include "platform/text.h"

namespace kestruneuic {

namespace {
constexpr int kListBufferLength = 2047;  // the lists are read into 2048-character buffers

SYSTEMTIME LocalNow() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return now;
}

// Option reads through this pointer at the time of use, so the controller follows the value in the
// cell. Without an info object the pointer stays null, which Option takes as 0.
int* OptionCell(IKestruneInfo* info, InfoIntOption id) {
  int* cell = nullptr;
  if (info) info->GetIntPtr(id, &cell);
  return cell;
}

std::vector<std::u16string> StringList(UINT id) {
  return plat::Split(LoadModuleString(id, kListBufferLength), u"|", plat::EmptyParts::DropUnlessUnsplit);
}
}  // namespace

CKestruneTreeController::CKestruneTreeController()
    : CKestruneTreeController(quor::Find<IKestruneInfo>(), LocalNow) {}

CKestruneTreeController::CKestruneTreeController(IKestruneInfo* info, LocalClock clock)
    : m_info(info),
      m_organizeMode(OptionCell(info, InfoIntOption::OrganizeMode)),
      m_readOnly(OptionCell(info, InfoIntOption::ReadOnly)),
      m_clock(std::move(clock)),
      m_strings(quor::CreateObject<IStringUtil>(u"QuorRTU", u"IStringUtil")),
      m_time(quor::CreateObject<ITimeUtil>(u"QuorRTU", u"ITimeUtil")) {
  // Has to come before the lists, because LoadModuleString reads from the adopted module. The
  // position in a list is its key: m_statusNames[2] names status 2.
  AdoptResourceModule();
  m_statusNames = StringList(IDS_STATUS_NAMES);
  m_rootNames = StringList(IDS_TREE_STATUS_ROOTS);
  m_dateTexts = StringList(IDS_TREE_DATE_NODES);
  MakeFixedNodes();
}

void CKestruneTreeController::MakeFixedNodes() {
  const std::u16string text = LoadModuleString(IDS_TREE_FIXED_NODES, kListBufferLength);
  if (text.empty()) return;
  const std::vector<std::u16string> parts = plat::Split(text, u"|", plat::EmptyParts::DropUnlessUnsplit);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // The first part becomes the root with parent -1 and the later ones its children: the part at
    // index 2 gets the id NODE_LIBRARY + 2 and icon 2. The order of the parts in the resource
    // string therefore fixes the ids.
    const int id = NODE_LIBRARY + static_cast<int>(i);
    m_fixed.Add({parts[i], {static_cast<int>(i), id, i == 0 ? -1 : NODE_LIBRARY, 0, -1, -1, 0}, {}, {}});
  }
  m_fixed.SetHasChildren();
}

// The getters turn the null for an unlisted kind into E_FAIL.
NodeSet* CKestruneTreeController::Set(TREEKIND kind) {
  switch (kind) {
    case TREEKIND_FIXED: return &m_fixed;
    case TREEKIND_CATEGORY: return &m_categories;
    case TREEKIND_STATUS: return &m_status;
    default: return nullptr;
  }
}

HRESULT CKestruneTreeController::AttachLibrary() {
  m_layer = quor::Find<IKestruneDataLayer>();
  return S_OK;
}

HRESULT CKestruneTreeController::Load(int, int, int*) {
  // Other modes load nothing and still report success.
  switch (Option(m_organizeMode)) {
    case 0: LoadCategories(); break;
    case 1: LoadStatusNodes(); break;
    default: break;
  }
  return S_OK;
}

HRESULT CKestruneTreeController::RefreshCounts(int, int, int*) {
  switch (Option(m_organizeMode)) {
    case 0: RefreshCategoryCounts(); break;
    // Status nodes depend on the rows and on today's date, so they are rebuilt whole, while
    // categories keep their nodes and get new counts.
    case 1: LoadStatusNodes(); break;
    default: break;
  }
  return S_OK;
}

void CKestruneTreeController::LoadCategories() {
  WorkerLease worker(m_layer);
  if (!worker) return;
  // Without an answer (the connection lost) the tree keeps what it showed.
  RecordSetLease set(worker.get(), QUERY_CATEGORIES, nullptr, nullptr);
  if (!set) return;
  m_categories.Clear();
  for (int row = 0; row < set.Count(); ++row) {
    IKestruneRecord* record = set.At(row);
    const auto id = IntField(record, KFIELD_CAT_ID);
    const auto parent = IntField(record, KFIELD_CAT_PARENTID);
    const char16_t* name = TextField(record, KFIELD_CAT_NAME);
    // A row without id, parent or name gives no node; a missing icon, count or sort value becomes
    // 0.
    if (!id || !parent || !name) continue;
    TreeNode node{name,
                  {IntField(record, KFIELD_CAT_ICON).value_or(0), *id, *parent,
                   IntField(record, KFIELD_CAT_RECORDCOUNT).value_or(0), IntField(record, KFIELD_CAT_SORT).value_or(0),
                   IntField(record, KFIELD_CAT_SORTDIRECTION).value_or(0), 0},
                  IntBlobField(record, KFIELD_CAT_DVFIELDIDS),
                  IntBlobField(record, KFIELD_CAT_DVFIELDORDERS)};
    // Field ids and positions belong together by index, so an unequal pair is replaced as a whole:
    // four ids with three positions give the default columns for both.
    if (node.fieldIds.empty() || node.fieldIds.size() != node.fieldOrder.size()) {
      node.fieldIds = DefaultColumnFields();
      node.fieldOrder = DefaultColumnOrder();
    }
    m_categories.Add(std::move(node));
  }
  // Runs after the last row, since a child's row may come before its parent's.
  m_categories.SetHasChildren();
}

void CKestruneTreeController::RefreshCategoryCounts() {
  WorkerLease worker(m_layer);
  if (!worker) return;
  RecordSetLease set(worker.get(), QUERY_CATEGORY_COUNTS, nullptr, nullptr);
  if (!set) return;
  std::set<int> named;
  for (int row = 0; row < set.Count(); ++row) {
    IKestruneRecord* record = set.At(row);
    const auto count = IntField(record, KFIELD_CAT_RECORDCOUNT);
    if (!count) continue;
    const auto id = IntField(record, KFIELD_CAT_ID);
    // A row without a category id carries the count for NODE_UNFILED.
    const int node = id ? *id : NODE_UNFILED;
    // The unsigned comparison sends ids from 0 to NODE_LIBRARY - 1 to the categories. Negative ids
    // wrap to large values and go to the fixed nodes with the rest.
    NodeSet& owner = static_cast<unsigned>(node) < static_cast<unsigned>(NODE_LIBRARY) ? m_categories : m_fixed;
    if (TreeNode* found = owner.Find(node)) found->info.count = *count;
    named.insert(node);
  }
  for (NodeSet* nodes : {&m_categories, &m_fixed}) {
    for (auto& [id, node] : nodes->Nodes()) {
      // Nodes without a row are set to 0 so that no old count stays behind; NODE_UNFILED keeps its
      // last count instead.
      if (id != NODE_UNFILED && !named.count(id)) node.info.count = 0;
    }
  }
}

HRESULT CKestruneTreeController::GetNodeCount(TREEKIND kind, int* count) {
  NodeSet* nodes = Set(kind);
  if (!nodes || !count) return E_FAIL;
  *count = static_cast<int>(nodes->Order().size());
  return S_OK;
}

HRESULT CKestruneTreeController::GetNodeIdAt(TREEKIND kind, int index, int* id) {
  NodeSet* nodes = Set(kind);
  if (!nodes || !id || index < 0 || index >= static_cast<int>(nodes->Order().size())) return E_FAIL;
  *id = nodes->Order()[static_cast<std::size_t>(index)];
  return S_OK;
}

HRESULT CKestruneTreeController::GetNode(TREEKIND kind, int id, const char16_t** name, TREENODEINFO** info) {
  NodeSet* nodes = Set(kind);
  TreeNode* node = nodes ? nodes->Find(id) : nullptr;
  if (!node) return E_FAIL;
  // Either output may be null when the caller wants just the other one.
  if (name) *name = node->name.c_str();
  if (info) *info = &node->info;
  return S_OK;
}

HRESULT CKestruneTreeController::GetNodeNamePath(TREEKIND kind, int id, int what, const char16_t* const** names,
                                                 int* count) {
  NodeSet* nodes = Set(kind);
  // The node must be known before NamePath is asked, which would otherwise cache an empty path
  // under the unknown id.
  if (!nodes || what != NODEARRAY_NAMEPATH || !names || !count || !nodes->Find(id)) return E_FAIL;
  const auto& path = nodes->NamePath(id);
  *names = path.data();
  *count = static_cast<int>(path.size());
  return S_OK;
}

HRESULT CKestruneTreeController::GetNodeArray(TREEKIND kind, int id, int what, const int** values, int* count) {
  NodeSet* nodes = Set(kind);
  TreeNode* node = nodes ? nodes->Find(id) : nullptr;
  if (!node || !values || !count) return E_FAIL;
  const std::vector<int>* array = nullptr;
  // Static, because the caller receives a pointer to the data that outlives this call.
  static const std::vector<int> kNotOverdue{0}, kOverdue{1};
  switch (what) {
    case NODEARRAY_OVERDUE:
      if (kind != TREEKIND_STATUS) return E_FAIL;
      array = m_overdue.count(id) ? &kOverdue : &kNotOverdue;
      break;
    case NODEARRAY_ANCESTORS: array = &nodes->Ancestors(id); break;
    case NODEARRAY_DESCENDANTS: array = &nodes->Descendants(id); break;
    case NODEARRAY_FIELDSET: array = &node->fieldIds; break;
    case NODEARRAY_FIELDORDER: array = &node->fieldOrder; break;
    default: return E_FAIL;
  }
  // An empty column array reports a count of 0. An empty descendant list, as a leaf has, returns
  // S_OK with both outputs untouched, so the caller has to set count beforehand.
  const bool columns = what == NODEARRAY_FIELDSET || what == NODEARRAY_FIELDORDER;
  if (columns) *count = static_cast<int>(array->size());
  if (array->empty()) return S_OK;
  *values = array->data();
  *count = static_cast<int>(array->size());
  return S_OK;
}

HRESULT CKestruneTreeController::GetDateRange(TREEKIND kind, int id, int what, const double** range, int* count) {
  // Node NODE_DATE_FIRST + 3 stands for range 3. Ranges become valid when AddDateCounts computes
  // them, so the call fails before the status nodes were first loaded; a valid range answers even
  // if no node was made for it.
  const int u = id - NODE_DATE_FIRST;
  if (kind != TREEKIND_STATUS || what != NODEARRAY_DATERANGE || !range || !count || u < 0 || u >= DATE_RANGE_COUNT ||
      !m_ranges[static_cast<std::size_t>(u)].valid) {
    return E_FAIL;
  }
  *range = m_ranges[static_cast<std::size_t>(u)].bounds;
  *count = 2;
  return S_OK;
}

// Hands out the cell itself: a value written there is the category id that SaveSelectedCategory
// looks up.
HRESULT CKestruneTreeController::GetSelection(int kind, int** selection) {
  if (kind != 1 || !selection) return E_FAIL;
  *selection = &m_selection;
  return S_OK;
}

HRESULT CKestruneTreeController::UpdateNode(TREEKIND kind, int id, const char16_t* name, const TREENODEINFO* info) {
  TreeNode* node = kind == TREEKIND_CATEGORY ? m_categories.Find(id) : nullptr;
  if (!node || !info) return E_FAIL;
  // Held over both the change and the cache drop, because assigning the name can free the
  // characters that cached name paths point to. ForgetCaches takes the lock again, which the
  // recursive mutex allows.
  std::lock_guard lock(m_categories.Lock());
  node->name = name ? name : u"";
  node->info = *info;
  m_categories.ForgetCaches();
  return S_OK;
}

HRESULT CKestruneTreeController::SetNodeArray(TREEKIND kind, int id, int what, const int* values, int count) {
  TreeNode* node = kind == TREEKIND_CATEGORY ? m_categories.Find(id) : nullptr;
  if (!node || count < 0 || (count > 0 && !values)) return E_FAIL;
  // Just the two column arrays can be set. Set both before saving, since a pair of unequal length
  // is replaced by the default columns then.
  std::vector<int>* target = what == NODEARRAY_FIELDSET ? &node->fieldIds
                             : what == NODEARRAY_FIELDORDER ? &node->fieldOrder
                                                            : nullptr;
  if (!target) return E_FAIL;
  target->assign(values, values + count);
  return S_OK;
}

std::int64_t CKestruneTreeController::ContactOfNode(int node) const {
  const auto found = m_contactOfNode.find(node);
  return found == m_contactOfNode.end() ? -1 : found->second;
}

}  // namespace kestruneuic
