#pragma once
// The library tree of the pool, on the offscreen platform, over the real tree
// controller and a real store: a stand-in frame and client record what the
// tree sends them, the other views are recording windows, and the delete
// dialog is answered by a published stand-in dialog pool.
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "shell/CtlTree.h"
#include "IKestruneCtlPool.h"
#include "IKestruneDataLayer.h"
#include "IKestruneDataWorker.h"
#include "IKestruneDlgPool.h"
#include "IKestruneSQL.h"
#include "IKestruneTreeController.h"
#include "QuorPtr.h"
#include "platform/ui/message.h"
#include "support.h"

namespace treetest {

// What reached a view (its kind), the client (kind -1) or the frame (kind -2).
struct Delivery {
  CtlKind kind;
  UINT message;
  WPARAM wParam;
  friend bool operator==(const Delivery&, const Delivery&) = default;
};
extern std::vector<Delivery> deliveries;

class Recorder final : public plat::MessageWindow<QWidget> {
public:
  Recorder(QWidget* parent, CtlKind kind) : MessageWindow(parent), m_kind(kind) {}
  bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) override;

private:
  CtlKind m_kind;
};

class TreeRig {
public:
  // Publishes the store and a tree controller over it, makes the pool's
  // tree under a client in a frame, initialises and fills it.
  TreeRig(IKestruneDataLayer* layer, IKestruneSQL* builder);
  ~TreeRig();

  QTreeWidget* view() const;
  IKestruneTreeController* controller() const { return m_controller.get(); }
  IKestruneCtlPool* pool() const { return m_pool.get(); }
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  // The item showing the node; null when none does.
  QTreeWidgetItem* Item(int id) const;
  // Clicks the node's row.
  void Click(int id);
  // Creates a category under the selected node through the tree, names it
  // in the label editor and answers its id.
  int NewCategory(const QString& name);
  // Drags the category's row with the mouse onto the target node's row.
  void DragOnto(int dragged, int target);
  // The category's name and stored parent, by the controller after a load.
  bool HasCategory(int id, std::u16string* name = nullptr, int* parent = nullptr);
  void ProcessPosted();

  int dialogAnswer = 1;

private:
  Recorder m_frame{nullptr, -2};
  Recorder* m_client;
  quor::RootPtr<IKestruneTreeController> m_controller;
  quor::RootPtr<IKestruneCtlPool> m_pool;
  class Dialogs;
  Dialogs* m_dialogs;
};

// A rig over a new SQLite library in a temp folder.
class TreeOnSQLiteLibrary : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  // A category under the node, made through the tree; answers its id.
  int Make(int parent, const char* name);

  uictest::TempFolder folder;
  uictest::RootPtr<IKestruneDataLayer> layer;
  uictest::RootPtr<IKestruneSQL> builder;
  IKestruneDataWorker* writer = nullptr;
  std::optional<TreeRig> rig;
};

// Creates, moves, reloads and deletes categories through the tree against
// the store the rig's controller uses; writer is a worker of that store.
void CheckCategoriesThroughTheTree(TreeRig& rig, IKestruneDataWorker* writer);

}  // namespace treetest
