// The dialog pool: rows chosen by id and param, params passed, results
// written or left alone; the program's table answers -1 for every dialog
// whose provider has not landed.
#include <QDialog>
#include <QWidget>

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "component/ProgramTables.h"
#include "QuorPtr.h"
#include "platform/diag.h"
#include "platform/ui/modal.h"

namespace kestruneui {
namespace {

struct Call {
  HWND parent;
  UINT id;
  INT_PTR param;
  friend bool operator==(const Call&, const Call&) = default;
};
std::vector<Call> calls;

HRESULT Answers42(HWND parent, UINT id, INT_PTR param, int* result) {
  calls.push_back({parent, id, param});
  *result = 42;
  return S_OK;
}
HRESULT Refuses(HWND parent, UINT id, INT_PTR param, int* result) {
  calls.push_back({parent, id, param});
  *result = 7;  // a refusing provider's scribbles never reach the caller
  return E_FAIL;
}
bool IsSmall(INT_PTR param) { return param >= -1 && param <= 7; }

const DialogRow kTestDialogs[] = {
    {IDD_FLAG, &IsSmall, &Answers42, true},
    {IDD_FLAG, nullptr, &Answers42, false},
    {IDD_ABOUT, nullptr, &Refuses, false},
    {IDD_PRINT, nullptr, nullptr, false},
};

QWidget* made = nullptr;
HWND MakeProgress(HWND parent) {
  made = new QWidget(parent);
  return made;
}

quor::RootPtr<IKestruneDlgPool> MakePool(std::span<const DialogRow> dialogs, ModelessProvider progress) {
  auto* object = new CQuorObject<CKestruneDlgPool>(dialogs, progress);
  object->AddRef();
  return quor::RootPtr<IKestruneDlgPool>(object);
}

TEST(DialogPool, RowsByIdAndParam) {
  auto pool = MakePool(kTestDialogs, nullptr);
  QWidget owner;
  struct Case {
    UINT id;
    INT_PTR param;
    HRESULT hr;
    int result;
    bool called;
  } cases[] = {
      {IDD_FLAG, -1, S_OK, -99, true},   // no-window row: the result is left alone
      {IDD_FLAG, 7, S_OK, -99, true},
      {IDD_FLAG, 8, S_OK, 42, true},     // the dialog row
      {IDD_FLAG, -2, S_OK, 42, true},
      {IDD_ABOUT, 3, S_OK, -1, true},    // a refusing provider: cannot be created
      {IDD_PRINT, 3, S_OK, -1, false},   // a provider that has not landed
      {IDD_CONN, 3, E_FAIL, -99, false}, // not in this table
      {12345, 0, E_FAIL, -99, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " param " << c.param);
    calls.clear();
    int result = -99;
    EXPECT_EQ(pool->DoModal(&owner, c.id, c.param, &result), c.hr);
    EXPECT_EQ(result, c.result);
    const std::vector<Call> expected = c.called ? std::vector<Call>{{&owner, c.id, c.param}} : std::vector<Call>{};
    EXPECT_EQ(calls, expected);
  }
}

TEST(DialogPool, ProgramTableKnowsEveryDialogOfThePool) {
  auto pool = quor::RootPtr<IKestruneDlgPool>(static_cast<IKestruneDlgPool*>(
      QuorNewObject<CProgramDlgPool, IKestruneDlgPool>()));
  for (INT_PTR status : {-1, 0, 7}) {
    int result = -99;
    EXPECT_EQ(pool->DoModal(nullptr, IDD_FLAG, status, &result), S_OK);
    EXPECT_EQ(result, -99) << "status " << status << " is applied without a window";
  }
  int result = -99;
  EXPECT_EQ(pool->DoModal(nullptr, IDD_DETAILFIELD, 1, &result), S_OK);
  EXPECT_EQ(result, -99) << "field 1 is toggled without a window";
  for (UINT unknown : {0u, 218u, 999u}) EXPECT_EQ(pool->DoModal(nullptr, unknown, 0, &result), E_FAIL);
  EXPECT_EQ(result, -99);
  EXPECT_EQ(pool->DoModal(nullptr, 192, 0, nullptr), S_OK) << "a null result pointer is not written";

  HWND window = nullptr;
  EXPECT_EQ(pool->CreateModeless(nullptr, IDD_LIBINITPROCESS, 0, &window), S_OK);
  EXPECT_NE(window, nullptr) << "the progress window has landed";
  delete window;
}

TEST(DialogPool, LandedLibraryDialogsRunThroughTheModalSeam) {
  auto pool = quor::RootPtr<IKestruneDlgPool>(static_cast<IKestruneDlgPool*>(
      QuorNewObject<CProgramDlgPool, IKestruneDlgPool>()));
  std::vector<UINT> shown;
  plat::ModalHooks hooks;
  hooks.runDialog = [&](QDialog* dialog) {
    shown.push_back(dialog->findChild<QWidget*>("1") ? 1u : 0u);
    return 2;  // the person cancels
  };
  plat::SetModalHooks(hooks);
  QuorSetMessageBoxHook([](void*, HWND, const char16_t*, const char16_t*, UINT) { return 1; }, nullptr);
  // 192 without a buffer, 225 without an options store and the move dialogs
  // without a control pool cannot be made; 222 is refused without the
  // administrator's login; 257 needs the options store. 149 and 187 run their
  // dialogs for the params without a no-window use. The others answer what
  // the person's Cancel gives; the print dialog (105) always answers 0.
  const std::tuple<UINT, INT_PTR, int> cases[] = {
      {191, 0, 2},      {192, 0, -1},      {222, 0, 0},           {223, 0, 2},   {225, 0, -1},
      {IDD_FLAG, 8, 2}, {IDD_FLAG, -2, 2}, {IDD_DETAILFIELD, 0, 2}, {139, 0, -1}, {140, 0, -1},
      {226, 0, 2},      {215, 0, 2},       {257, 0, -1},          {237, 0, 2},   {105, 0, 0},
      {265, 0, 2}};
  for (const auto& [id, param, expected] : cases) {
    int result = -99;
    EXPECT_EQ(pool->DoModal(nullptr, id, param, &result), S_OK) << id;
    EXPECT_EQ(result, expected) << id;
  }
  EXPECT_EQ(shown.size(), 10u);
  QuorSetMessageBoxHook(nullptr, nullptr);
  plat::SetModalHooks({});
}

TEST(DialogPool, CreateModelessOnlyForTheProgressWindow) {
  auto pool = MakePool(kTestDialogs, &MakeProgress);
  QWidget owner;
  HWND window = &owner;
  for (UINT id : {217u, 192u, 0u}) {
    EXPECT_EQ(pool->CreateModeless(&owner, id, 0, &window), E_NOTIMPL) << id;
    EXPECT_EQ(window, &owner);
  }
  EXPECT_EQ(pool->CreateModeless(&owner, IDD_LIBINITPROCESS, 0, &window), S_OK);
  EXPECT_EQ(window, made);
  EXPECT_EQ(made->parentWidget(), &owner);
}

}  // namespace
}  // namespace kestruneui
