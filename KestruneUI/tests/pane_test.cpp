// The import pane offscreen over the real engine, download queue and options
// store, against a local HTTP server; a recording pool stands for the others.
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <fstream>

#include "import/BottomPane.h"
#include "controls/Edits.h"
#include "import_engine_support.h"
#include "platform/ui/modal.h"

namespace kestruneui::test {
namespace {

// Stands in for the control pool and notes each message sent to a control, so tests can count what
// the pane asked of the others. The fixture owns it: AddRef and Release keep no count and never
// delete it.
class RecordingPool final : public IKestruneCtlPool {
public:
  struct Sent {
    CtlKind kind;
    UINT id, message;
    bool operator==(const Sent&) const = default;
  };
  std::vector<Sent> sent;
  // Matches on id and message only; the control kind is recorded but not compared.
  int Count(UINT id, UINT message) const {
    return static_cast<int>(std::count_if(sent.begin(), sent.end(),
                                          [&](const Sent& s) { return s.id == id && s.message == message; }));
  }
  HRESULT QueryInterface(const char16_t*, void**) override { return E_NOTIMPL; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT CreateControl(HWND, CtlKind, UINT) override { return E_NOTIMPL; }
  HRESULT AttachControl(HWND, CtlKind, UINT, int) override { return E_NOTIMPL; }
  HRESULT GetControlWindow(CtlKind, UINT, HWND*) override { return E_FAIL; }
  // The two message parameters are dropped, so a test can check that a message was sent but not
  // what it carried.
  HRESULT SendControlMessage(CtlKind kind, UINT id, UINT message, WPARAM, LPARAM) override {
    sent.push_back({kind, id, message});
    return S_OK;
  }
  HRESULT BroadcastMessage(UINT, WPARAM, LPARAM) override { return E_NOTIMPL; }
  HRESULT Lock() override { return S_OK; }
  HRESULT Unlock() override { return S_OK; }
};

struct BoxScript {
  int answer = IDYES;
  std::vector<std::u16string> texts;
};
// Replaces the message box: it records the text and returns the scripted answer at once, so no
// test waits for a user. The context must be the BoxScript registered with the hook.
int AnswerBox(void* context, HWND, const char16_t* text, const char16_t*, UINT) {
  auto* script = static_cast<BoxScript*>(context);
  script->texts.emplace_back(text);
  return script->answer;
}

// Runs a pane over the engine from the base fixture. The pool is declared before the pane because
// the pane is given a pointer to it.
class PaneTest : public ImportEngineTest {
protected:
  void MakePane(bool withKeys = true) {
    MakeEngine(withKeys);
    *Option(InfoIntOption::ImportSearchCatalog) = 4;
    // Data sources have to be loaded here, while the fixture still holds the engine; the next
    // statement moves it into the pane, and tests then reach it through `pane->Engine()`.
    engine_->LoadDataSourcesFrom(root_.Path() / "none");
    pane = std::make_unique<CCtlBottomPane>(nullptr, &poolPointer, std::move(engine_));
    pane->resize(900, 132);
    pane->show();
    SendMessageW(pane.get(), UWM_PANE_INIT, 0, 0);
    SendMessageW(pane.get(), UWM_PANE_SETMODE, 1, 0);
    // Hooked after the mode is set, so only boxes opened from here on are recorded. The hook keeps
    // the address of `boxes`, which lets a test replace the contents later.
    QuorSetMessageBoxHook(&AnswerBox, &boxes);
  }
  void TearDown() override {
    // The pane owns the engine, so both go before the base fixture takes down what they run on.
    pane.reset();
    ImportEngineTest::TearDown();
  }
  void Paint() { pane->grab(); }
  // Returns the published result set, or null when there is no slot or the slot is empty. It reads
  // the slot afresh on each call, so it can be polled.
  void* Slot() {
    void** slot = nullptr;
    info_->GetSharedPtr(ImportResultSetPointer, &slot);
    return slot ? *slot : nullptr;
  }
  // An empty task list counts as idle, so a caller that expects a search must check for its task
  // separately.
  bool Idle() {
    return RunUntil([this] {
      for (const auto& task : pane->Engine().Tasks())
        if (!task->Finished()) return false;
      return true;
    });
  }
  static QPoint Centre(const RECT& r) { return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

  RecordingPool pool;
  IKestruneCtlPool* poolPointer = &pool;
  std::unique_ptr<CCtlBottomPane> pane;
  BoxScript boxes;
};

TEST_F(PaneTest, CommitPublishesTheFirstResultsOnceAndClicksUseTheLastPaint) {
  server_.SetResponder([](const QByteArray&) { return ItemResponse("R", 2); });
  MakePane();
  pane->KeywordBox()->setText(QStringLiteral("river"));
  const QString text = QStringLiteral("river");
  // The message carries the length and a pointer to UTF-16 text. `text` is a named variable so
  // that its buffer lives until SendMessageW returns.
  SendMessageW(pane.get(), WM_ENHANCEDEDIT_COMMIT, static_cast<WPARAM>(text.size()),
               reinterpret_cast<LPARAM>(text.utf16()));
  EXPECT_TRUE(pane->KeywordBox()->text().isEmpty());
  ASSERT_TRUE(Idle());
  ASSERT_TRUE(RunUntil([this] { return Slot() != nullptr; }));
  // Runs events still in the queue, so that a second publication waiting there would raise the
  // count checked below.
  QCoreApplication::processEvents();
  EXPECT_EQ(Slot(), pane->Engine().Tasks()[0]->results.get());
  EXPECT_EQ(pane->Engine().shownTask, 0);
  EXPECT_EQ(pool.Count(IDC_HTML, UWM_HTML_SHOWIMPORTRESULT), 1);

  // Repeated paints keep the areas the same size: title 2, hint 3, one row.
  Paint();
  Paint();
  ASSERT_EQ(pane->LinkAreas().size(), 6u);
  EXPECT_EQ(pane->Rows().markedRow, 0);
  const auto buttons = pane->ButtonAreas();
  ASSERT_EQ(buttons.size(), 2u) << "options and one remove button";

  // The finished row's link publishes again; its remove button closes it.
  QTest::mouseClick(pane.get(), Qt::LeftButton, {}, Centre(pane->LinkAreas()[5]));
  EXPECT_EQ(pool.Count(IDC_HTML, UWM_HTML_SHOWIMPORTRESULT), 2);
  // `buttons` was copied after the last paint; index 0 is the options button and 1 removes the
  // row.
  QTest::mouseClick(pane.get(), Qt::LeftButton, {}, Centre(buttons[1]));
  EXPECT_EQ(pane->Engine().Tasks()[0]->state, IMPORTTASK_CLOSED);
  EXPECT_EQ(pane->Engine().shownTask, -1);
  Paint();
  EXPECT_EQ(pane->LinkAreas().size(), 5u);
}

// With no search yet the panels say so in a grey that shows on the pane.
TEST_F(PaneTest, TheEmptyPanelsTextsCanBeRead) {
  MakePane();
  const QImage painted = pane->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int grey = 0;
  for (int y = 0; y < painted.height(); ++y)
    for (int x = 0; x < painted.width(); ++x) {
      const QColor c = painted.pixelColor(x, y);
      // Adds 1 for a pixel whose three channels are equal and lie between 144 and 176, and 0
      // otherwise.
      grey += c.red() == c.green() && c.green() == c.blue() && c.red() >= 0x90 && c.red() <= 0xB0;
    }
  EXPECT_GT(grey, 50) << "the watermark texts are drawn in a visible grey";
}

TEST_F(PaneTest, ImportResultAnswersTrueOnlyWhenStored) {
  server_.SetResponder([](const QByteArray&) { return ItemResponse("K", 2); });
  MakePane();
  pane->Engine().Search(u"kept", 0, u"Keywords", nullptr);
  ASSERT_TRUE(Idle());
  ASSERT_TRUE(RunUntil([this] { return Slot() != nullptr; }));
  // Starts as true, so the check below passes only if the pane writes the refusal into it.
  VARIANT_BOOL flag = VARIANT_TRUE;
  SendMessageW(pane.get(), UWM_PANE_IMPORTRESULT, 0, reinterpret_cast<LPARAM>(&flag));  // no library is open
  EXPECT_EQ(flag, VARIANT_FALSE);
  EXPECT_EQ(pane->Engine().Tasks()[0]->ResultCount(), 2) << "the result stays";
  EXPECT_EQ(boxes.texts.size(), 1u);
}

TEST_F(PaneTest, ModesClearTheSlotBeforeTheTasksAndPlaceTheChildren) {
  server_.SetResponder([](const QByteArray&) { return ItemResponse("M", 2); });
  MakePane();
  pane->Engine().Search(u"one", 0, u"Keywords", nullptr);
  ASSERT_TRUE(Idle());
  ASSERT_TRUE(RunUntil([this] { return Slot() != nullptr; }));
  *Option(InfoIntOption::WebcamImportActive) = 1;
  EXPECT_TRUE(pane->KeywordBox()->isVisible());
  SendMessageW(pane.get(), UWM_PANE_SETMODE, 2, 0);
  EXPECT_EQ(Slot(), nullptr);
  EXPECT_TRUE(pane->Engine().Tasks().empty());
  EXPECT_FALSE(pane->KeywordBox()->isVisible());
  EXPECT_TRUE(pane->ReloadButton()->isVisible());
  SendMessageW(pane.get(), UWM_PANE_SETMODE, 0, 0);
  EXPECT_FALSE(pane->ReloadButton()->isVisible());
  EXPECT_EQ(*Option(InfoIntOption::WebcamImportActive), 1) << "the scanner option survives mode changes";
  // -1 is not a mode used here, so reading 0 shows that the pane filled the value in.
  int mode = -1;
  SendMessageW(pane.get(), UWM_PANE_GETMODE, 0, reinterpret_cast<LPARAM>(&mode));
  EXPECT_EQ(mode, 0);

  // The fade steps through its opacities to fully drawn.
  ASSERT_TRUE(RunUntil([&] { return pane->Opacity() == 255; }));
  SendMessageW(pane.get(), UWM_PANE_REFRESH, 0, 0);
  // Read before any event runs, which is why the first opacity must be exactly 0.
  std::vector<int> opacities{pane->Opacity()};
  ASSERT_TRUE(RunUntil([&] {
    // Polling can miss a step of the fade, so the check below accepts any multiple of 35 or 255
    // instead of demanding the full sequence.
    if (opacities.back() != pane->Opacity()) opacities.push_back(pane->Opacity());
    return pane->Opacity() == 255;
  }));
  EXPECT_EQ(opacities.front(), 0);
  for (int opacity : opacities) EXPECT_TRUE(opacity == 255 || opacity % 35 == 0) << opacity;
}

// The checked fields of a field list, top to bottom.
std::vector<int> CheckedFields(const QListWidget* list) {
  std::vector<int> fields;
  for (int row = 0; row < list->count(); ++row)
    if (list->item(row)->checkState() == Qt::Checked) fields.push_back(list->item(row)->data(Qt::UserRole).toInt());
  return fields;
}

// Uses a key press so the change passes through the list's own input handling. Space toggles the
// current row, hence the row is selected first. An unknown field is reported as a failure, without
// stopping the test.
void ToggleByKeyboard(QListWidget* list, FieldId field) {
  for (int row = 0; row < list->count(); ++row)
    if (list->item(row)->data(Qt::UserRole).toInt() == static_cast<int>(field)) {
      list->setCurrentRow(row);
      QTest::keyClick(list, Qt::Key_Space);
      return;
    }
  ADD_FAILURE() << "no field " << std::hex << static_cast<int>(field);
}

// Copies a stored buffer out as ints; `count` is in elements, not bytes. A failed read and a
// missing buffer both give an empty list.
std::vector<int> StoredInts(IKestruneInfo* info, InfoBufferOption option) {
  void* data = nullptr;
  int count = 0;
  if (FAILED(info->GetBuffer(option, &data, &count)) || !data) return {};
  return std::vector<int>(static_cast<const int*>(data), static_cast<const int*>(data) + count);
}

TEST_F(PaneTest, ReloadListShowsInModeTwoReachesTheReloadAndIsKeptForNextTime) {
  MakePane();
  QListWidget* list = pane->FieldList();
  ASSERT_NE(list, nullptr);
  EXPECT_FALSE(list->isVisible()) << "mode 1";
  const std::vector<int> standard{KFIELD_TITLE, KFIELD_MEDIA, KFIELD_RATING, KFIELD_RELEASEDATE};
  EXPECT_EQ(CheckedFields(list), standard);

  SendMessageW(pane.get(), UWM_PANE_SETMODE, 2, 0);
  Paint();
  ASSERT_TRUE(list->isVisible());
  const QRect placed = list->geometry();
  EXPECT_GT(placed.top(), 0) << "below the title and hint";
  EXPECT_GT(placed.height(), 20);
  EXPECT_LT(placed.right(), pane->ReloadButton()->geometry().left());
  EXPECT_LT(placed.bottom(), pane->height());
  SendMessageW(pane.get(), UWM_PANE_SETMODE, 0, 0);
  EXPECT_FALSE(list->isVisible());
  SendMessageW(pane.get(), UWM_PANE_SETMODE, 2, 0);
  EXPECT_TRUE(list->isVisible());

  // Rating off, publisher on: the reload takes the choice as it stands.
  ToggleByKeyboard(list, KFIELD_RATING);
  ToggleByKeyboard(list, KFIELD_PUBLISHER);
  const std::vector<int> shown{KFIELD_TITLE, KFIELD_MEDIA, KFIELD_RELEASEDATE, KFIELD_PUBLISHER};
  ASSERT_EQ(CheckedFields(list), shown);
  const std::vector<int> ids{KFIELD_TITLE, KFIELD_MEDIA, KFIELD_PUBLISHER, KFIELD_RELEASEDATE};
  // Together with `ids` this describes the shown order: taking ids at 0, 1, 3 and 2 gives title,
  // media, release date and publisher.
  const std::vector<int> order{0, 1, 3, 2};
  QTest::mouseClick(pane->ReloadButton(), Qt::LeftButton);
  EXPECT_EQ(pane->Engine().reloadFieldIds, ids);
  EXPECT_EQ(pane->Engine().reloadFieldOrder, order);

  // Destroys the pane before the stored choice is read; the pane made afterwards must then show
  // the same checks in the same order.
  pane.reset();
  EXPECT_EQ(StoredInts(info_, InfoBufferOption::ReloadFieldSet), ids);
  EXPECT_EQ(StoredInts(info_, InfoBufferOption::ReloadFieldSetOrder), order);
  MakePane();
  EXPECT_EQ(CheckedFields(pane->FieldList()), shown);
}

// One keyword file and what importing it should lead to. Empty `bytes` means that no file is
// written, and `boxes` is the number of message boxes expected.
struct KeywordFileCase {
  const char* name;
  std::string bytes;  // null: no file
  int answer;
  bool keys;
  std::vector<std::u16string> searched;
  int boxes;
};

TEST_F(PaneTest, KeywordFileLines) {
  const std::string longLine(200, 'x');
  // The UTF-16 text contains zero bytes, so its length of 10 is given explicitly; otherwise the
  // string would end at the first zero. The line of 200 characters is searched as its first 150.
  // Without keys, three lines still bring only one refusal after the question, so the import stops
  // at the first.
  const KeywordFileCase cases[] = {
      {"UTF-8 BOM, empty lines", "\xEF\xBB\xBF" "alpha\r\n\r\nbeta\n", IDYES, true, {u"alpha", u"beta"}, 1},
      {"UTF-16 BOM", std::string("\xFF\xFE" "g\0a\0m\0\n\0", 10), IDYES, true, {u"gam"}, 1},
      {"200 characters", longLine + "\n", IDYES, true, {std::u16string(150, u'x')}, 1},
      {"missing", "", IDYES, true, {}, 1},
      {"No", "one\ntwo\n", IDNO, true, {}, 1},
      {"no keys", "one\ntwo\nthree\n", IDYES, false, {}, 2},
  };
  for (const KeywordFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    pane.reset();
    MakePane(c.keys);
    // Assigned after the pane is made, giving each case its own answer and an empty record of
    // texts.
    boxes = BoxScript{c.answer, {}};
    const auto path = root_.Path() / "keywords.txt";
    // Removes the file left by the previous case; without this the missing-file case would find
    // it.
    std::filesystem::remove(path);
    // Binary mode keeps the byte order marks and line ends exactly as listed. The temporary stream
    // closes at the end of the statement, so the file is complete before the import reads it.
    if (!c.bytes.empty()) std::ofstream(path, std::ios::binary) << c.bytes;
    pane->ImportKeywordFile(QString::fromStdString(path.string()));
    std::vector<std::u16string> searched;
    for (const auto& task : pane->Engine().Tasks()) searched.push_back(task->keyword);
    EXPECT_EQ(searched, c.searched);
    EXPECT_EQ(static_cast<int>(boxes.texts.size()), c.boxes) << "one question, or one refusal after it";
  }
}

}  // namespace
}  // namespace kestruneui::test
