#pragma once
// The frame's commands over a real SQLite library and the real options
// store, undo history and field catalogue, on the offscreen platform: the
// views are stand-ins that record what the frame sends them, the dialogs a
// scripted pool, the frame window a window that hands its messages to the
// dispatcher.
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FrameCommands.h"
#include "frame_test_support.h"
#include "platform/testing/temp_folder.h"
#include "platform/ui/message.h"

namespace kestrunefrm::test {

struct Sent {
  CtlKind kind;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

class RecordingPool;
class FakeList;
class FakeTree;
class FakeTags;
class FakeNav;

class TestFrame final : public plat::MessageWindow<QWidget> {
public:
  bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  CFrameCommands* commands = nullptr;
  std::vector<UINT> commandsSeen;
};

class CommandRig : public ::testing::Test {
protected:
  CommandRig();
  ~CommandRig() override;
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Sends WM_COMMAND or a frame message to the frame window.
  void Command(UINT id);
  void Message(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

  // New items in the library; answers their ids.
  std::int64_t AddItem(const char16_t* title, int category = 0);
  void Select(std::vector<std::int64_t> ids);
  // Every row of every table, as text: equal before and after means nothing changed.
  std::string Dump() const;
  int ItemCount() const;
  // What reached the view of that kind with that message (receivers share numbers).
  std::vector<Sent> SentOf(CtlKind kind, UINT message) const;
  int& Cell(InfoIntOption option) { return IntCell(info, option); }

  static IKestruneInfo* info;
  static IKestruneDataLayer* layer;
  static IKestruneDataLayerHistory* history;
  static IKestruneDataLayerInfo* fields;

  kestrune::testing::TempFolder folder;
  std::unique_ptr<RecordingPool> pool;
  std::unique_ptr<FakeList> list;
  std::unique_ptr<FakeTree> tree;
  std::unique_ptr<FakeTags> tags;
  std::unique_ptr<FakeNav> nav;
  ScriptedDialogs dialogs;
  MessageBoxRecorder boxes;
  FrameParts parts;
  std::unique_ptr<TestFrame> frame;
  std::unique_ptr<CFrameCommands> commands;
  IKestruneDataWorker* worker = nullptr;
};

// What the stand-ins hold and record.
std::vector<Sent>& PoolSent(RecordingPool& pool);
void SetPaneMode(RecordingPool& pool, int mode);
void SetDropNode(RecordingPool& pool, int node);
void SetTreeSelection(FakeTree& tree, int node);
TREENODEINFO& CategoryInfo(FakeTree& tree);
int CategorySaves(const FakeTree& tree);
void SetTags(FakeTags& tags, std::vector<std::u16string> names, std::vector<int> selected);
void SetHistory(FakeNav& nav, std::vector<int> modes, std::vector<int> ids, int position);
int NavPosition(const FakeNav& nav);

}  // namespace kestrunefrm::test
