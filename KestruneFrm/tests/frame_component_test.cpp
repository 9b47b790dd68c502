// The frame component with the real modules on the offscreen platform: its
// factory, the publications of Initialize, the theme fallback, the loop hooks
// and a start whose connection dialog is cancelled while the window is
// maximised. The program has one frame: every check here uses that one.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

#include "IKestruneFrame.h"
#include "QuorPublished.h"
#include "frame_test_support.h"
#include "platform/ui/modal.h"

namespace kestrunefrm::test {
namespace {

TEST(FrameComponentTest, StartsInitialisesAndClosesOnACancelledConnection) {
  UsePrivateFolders();
  unsetenv("KESTRUNE_CONNECT");
  void* refused = nullptr;
  // The base library reports success once the factory ran; the name decides the object.
  QuorCreateInstance(u"KestruneFrm", u"ikestruneframe", &refused);
  EXPECT_EQ(refused, nullptr);

  IKestruneFrame* frame = nullptr;
  ASSERT_EQ(QuorCreate(u"KestruneFrm", u"IKestruneFrame", &frame), S_OK);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->AddRef(), 2u);
  EXPECT_EQ(frame->Release(), 1u);

  IKestruneInfo* info = quor::Find<IKestruneInfo>();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(IntCell(info, InfoIntOption::Edition), 2);
  SetBufferText(info, InfoBufferOption::ThemeFile, u"NotInstalled.ktp");
  IntCell(info, InfoIntOption::ThemeScheme) = 4;

  ASSERT_EQ(frame->Initialize(), S_OK);
  EXPECT_EQ(BufferText(info, InfoBufferOption::ThemeFile), u"Brisal3.ktp");
  EXPECT_EQ(IntCell(info, InfoIntOption::ThemeScheme), 0);
  for (const char16_t* name :
       {u"IKestruneInfo", u"IKestruneFrame", u"IFramePainter", u"ISysInfo", u"IKestruneTheme", u"IKestruneDlgPool",
        u"IKestruneDataLayer", u"IKestruneSQL", u"IKestruneDataLayerHistory", u"IKestrunePipeServer",
        u"IKestruneFrameNav"}) {
    EXPECT_NE(quor::FindReference<IRoot>(name), nullptr) << QString::fromStdU16String(name).toStdString();
  }
  EXPECT_EQ(quor::Find<IKestruneFrame>(), frame);

  void* hooks[3] = {nullptr, nullptr, &refused};
  EXPECT_EQ(frame->GetLoopHook(1, &hooks[0]), S_OK);
  EXPECT_EQ(frame->GetLoopHook(2, &hooks[1]), S_OK);
  EXPECT_EQ(frame->GetLoopHook(3, &hooks[2]), S_OK);
  EXPECT_NE(hooks[0], nullptr);
  EXPECT_NE(hooks[1], nullptr);
  EXPECT_NE(hooks[0], hooks[1]);
  EXPECT_EQ(hooks[2], &refused);

  // Saved maximised over a normal rectangle; every dialog is cancelled.
  IntCell(info, InfoIntOption::WindowCmdShow) = 3;
  void* rect = nullptr;
  int bytes = 0;
  ASSERT_EQ(info->GetBuffer(InfoBufferOption::WindowRect, &rect, &bytes), S_OK);
  const int saved[4] = {100, 80, 700, 500};
  std::copy(std::begin(saved), std::end(saved), static_cast<int*>(rect));
  plat::ModalHooks cancel;
  cancel.runDialog = [](QDialog*) { return 2; };
  const plat::ModalHooks previous = plat::SetModalHooks(cancel);
  MessageBoxRecorder boxes;

  EXPECT_EQ(frame->Create(u"", 1), S_OK);
  HWND window = nullptr;
  frame->GetWindowHandle(&window);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Kestrune Library"));
  // The main window's keys: accelerator table 129 as shortcuts of the window.
  QStringList keys;
  for (const QAction* action : window->actions()) keys.append(action->shortcut().toString());
  EXPECT_EQ(keys.size(), 15);
  for (const char* key : {"Ctrl+O", "Ctrl+Z", "Alt+Left", "F11"}) EXPECT_TRUE(keys.contains(QLatin1String(key))) << key;
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(IntCell(info, InfoIntOption::WindowCmdShow), 3);
  const int* stored = static_cast<const int*>(rect);
  EXPECT_EQ(std::vector<int>(stored, stored + 4), std::vector<int>(std::begin(saved), std::end(saved)));
  EXPECT_EQ(IntCell(info, InfoIntOption::LibraryOpen), 0);

  plat::SetModalHooks(previous);
  frame->Release();
}

}  // namespace
}  // namespace kestrunefrm::test
