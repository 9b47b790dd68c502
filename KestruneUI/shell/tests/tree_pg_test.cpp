// The category tree's create-move-delete round and the move dialogs against
// the PostgreSQL store on the throwaway server (skipped without one).
#include <optional>

#include "pg_support.h"
#include "StoreCalls.h"
#include "support.h"
#include "move_support.h"
#include "tree_support.h"

namespace treetest {
namespace {

class TreeOnPostgres : public pgtest::PgLibraryTest {
protected:
  void SetUp() override {
    pgtest::PgLibraryTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    uictest::ResetOptions();
    builder = kestruneuic::CreateObject<IKestruneSQL>(u"KestruneDLPG", u"IKestruneSQL");
    ASSERT_NE(builder, nullptr);
    rig.emplace(layer_, builder.get());
  }
  void TearDown() override {
    rig.reset();
    if (worker_) layer_->ReleaseDataWorker(&worker_);
    pgtest::PgLibraryTest::TearDown();
  }

  uictest::RootPtr<IKestruneSQL> builder;
  std::optional<TreeRig> rig;
};

TEST_F(TreeOnPostgres, CreateMoveReloadDelete) { CheckCategoriesThroughTheTree(*rig, worker); }

TEST_F(TreeOnPostgres, MoveCategoryDialog) { CheckMoveCategoryDialog(*rig); }

TEST_F(TreeOnPostgres, MoveItemDialog) { CheckMoveItemDialog(*rig, worker); }

}  // namespace
}  // namespace treetest
