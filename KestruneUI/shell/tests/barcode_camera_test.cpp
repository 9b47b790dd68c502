// The barcode camera over a webcam that serves frames painted with barcode
// symbols, read by the real decoder: starting the chosen camera, the scan
// line and status of a read, the preview, the camera menu, and the client's
// camera putting codes into the search edit with a beep.
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuorPublished.h"
#include "shell/BarcodeCamera.h"
#include "shell/ClientCamera.h"
#include "platform/resource.h"
#include "platform/text.h"
#include "platform/ui/commands.h"
#include "platform/ui/modal.h"
#include "platform/ui/sound.h"
#include "symbol_painter.h"
#include "testdata/shell/painted_webcam.h"

namespace kestruneui {
namespace {

using FakeWebCam = kestrune::testing::PaintedWebCam;

// Each test gets its own home directory, options store, webcam and sound list. cameraIndex points
// into the store that info holds, so a test that writes through it changes the very value the
// camera reads.
class BarcodeCameraTest : public ::testing::Test {
protected:
  BarcodeCameraTest() {
    const QByteArray root = home.path().toUtf8();
    // These are set before the options component is created, so any path it derives from them
    // falls inside the temporary directory and not in the real user's settings.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) setenv(name, root, 1);
    QuorLoadResource(u"KestruneRes");
    info = quor::CreateObject<IKestruneInfo>(u"KestruneCfg", u"IKestruneInfo");
    quor::Publish<IKestruneInfo>(info.get());
    EXPECT_EQ(info->GetIntPtr(InfoIntOption::WebcamSearch, &cameraIndex), S_OK);
    // The hook captures this fixture, so it has to be taken out again before the sounds vector
    // goes.
    plat::SetSoundHook([this](const char16_t* sound, DWORD) { sounds.emplace_back(sound); });
  }
  // The menu hooks of some tests capture that test's locals, so they are dropped here too. The
  // store is unpublished while info still holds it, because members are released only after this
  // body has run.
  ~BarcodeCameraTest() override {
    plat::SetSoundHook({});
    plat::SetModalHooks({});
    quor::Unpublish<IKestruneInfo>();
  }
  // A camera over the fake webcam and the real decoder.
  std::unique_ptr<CBarcodeCamera> MakeCamera() {
    // The webcam is a plain member, not a heap object. The camera gives back one reference when it
    // ends, so one is added first; without it the count would fall below the 1 it should return
    // to.
    webcam.AddRef();
    return std::make_unique<CBarcodeCamera>(InfoIntOption::WebcamSearch, quor::RootPtr<IWebCam>(&webcam),
                                            quor::CreateObject<IGlintar>(u"QuorGL", u"IGlintar"));
  }
  static QString Text(UINT id) {
    HMODULE module = nullptr;
    QuorGetResource(&module);
    return QString::fromStdU16String(plat::LoadResString(module, id));
  }

  QTemporaryDir home;
  quor::RootPtr<IKestruneInfo> info;
  int* cameraIndex = nullptr;
  FakeWebCam webcam;
  std::vector<std::u16string> sounds;
};

TEST_F(BarcodeCameraTest, StartCaptureTakesAValidCameraIndex) {
  struct Case {
    int devices;
    int stored;
    int expected;  // index in the option afterwards
    bool started;
  };
  // With two devices, the stored indexes 3 and -1 are out of range and fall back to 0, while 1 is
  // kept. With no device the stored 3 stays as it is and nothing starts, yet StartCapture still
  // returns 1.
  const Case cases[] = {{2, 3, 0, true}, {2, -1, 0, true}, {2, 1, 1, true}, {0, 3, 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    webcam.names.resize(static_cast<std::size_t>(c.devices), u"Cam");
    webcam.selected.clear();
    // Only the selections and starts are reset per case. The stop count runs on, so the total of 4
    // after the loop also covers the camera that never started.
    webcam.starts = 0;
    *cameraIndex = c.stored;
    // The camera dies at the end of each pass, and that is what releases the webcam and stops it.
    auto camera = MakeCamera();
    EXPECT_EQ(camera->StartCapture(), 1);
    EXPECT_EQ(*cameraIndex, c.expected);
    EXPECT_EQ(webcam.selected, c.started ? std::vector<int>{c.expected} : std::vector<int>{});
    EXPECT_EQ(webcam.starts, c.started ? 1 : 0);
  }
  EXPECT_EQ(webcam.refs, 1u) << "each camera released the webcam";
  EXPECT_EQ(webcam.stops, 4) << "and stopped it";
}

TEST_F(BarcodeCameraTest, ScanFrameReadsOnceAndPlacesTheScanLine) {
  auto camera = MakeCamera();
  camera->SetPreviewSize(320, 240);
  camera->SetScanning(true);
  char16_t text[260] = {};
  int kind = 0;

  // No frame grabbed yet.
  EXPECT_EQ(camera->ScanFrame(text, 260, &kind), 0);
  EXPECT_EQ(camera->ScanLine(), 0);
  EXPECT_TRUE(camera->StatusText().isEmpty());

  // The symbol shows only on rows 242 to 249: read on row 242 of 480, so the
  // line lies at 240 * 242 / 480 in the preview.
  webcam.Show("4006381333931", 242, 250);
  webcam.GrabFrame();
  EXPECT_EQ(camera->ScanFrame(text, 260, &kind), 1);
  EXPECT_EQ(std::u16string(text), u"4006381333931");
  EXPECT_EQ(kind, GLINTARCODE_EAN13);
  EXPECT_EQ(camera->ScanLine(), 121);
  EXPECT_EQ(camera->StatusText(), Text(5012).replace(QStringLiteral("%s"), QStringLiteral("4006381333931")));
  // The flag doesn't gate ScanFrame itself: the later calls in this test still scan without
  // re-arming. Whoever calls it on a timer has to look at Scanning first.
  EXPECT_FALSE(camera->Scanning()) << "one code per arming";

  // A symbol with a digit that matches no pattern: seen, not read.
  std::vector<int> elements = symbols::Ean13Elements("4006381333931");
  // One element made wider by a single unit spoils its digit but leaves the contrast of the bars,
  // so the decoder finds a symbol it can't read.
  elements[3] += 1;
  webcam.ShowElements(elements);
  webcam.GrabFrame();
  // Cleared because it still holds the kind of the first read; the check below then shows that a
  // failed read reports no kind.
  kind = 0;
  EXPECT_EQ(camera->ScanFrame(text, 260, &kind), 0);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(camera->StatusText(), Text(5011));
  // A failed scan leaves the line at the last row it got through, here 240 * 422 / 480 = 211, not
  // at the row of the earlier read.
  EXPECT_EQ(camera->ScanLine(), 240 * 422 / 480) << "the last row that passed the contrast test";

  // A code longer than the caller's buffer is cut, never overrun.
  webcam.Show("4006381333931");
  webcam.GrabFrame();
  char16_t small[6];
  // Six characters hold five of the code plus the terminator, and the call still counts as a read.
  EXPECT_EQ(camera->ScanFrame(small, 6, &kind), 1);
  EXPECT_EQ(std::u16string(small).size(), 5u);
}

TEST_F(BarcodeCameraTest, PreviewDrawsTheFrameAndARedScanLine) {
  auto camera = MakeCamera();
  camera->SetPreviewSize(320, 240);
  webcam.Show("4006381333931", 242, 250);
  webcam.GrabFrame();
  QImage image(320, 240, QImage::Format_RGB32);
  const RECT rect{0, 0, 320, 240};
  // The blue fill removes what the last draw left, so a white or red pixel must come from this
  // one. The painter ends with the lambda, before the image is read.
  const auto draw = [&] {
    image.fill(Qt::blue);
    QPainter painter(&image);
    EXPECT_EQ(camera->DrawPreview(&painter, &rect, 8), 1);
  };
  draw();
  EXPECT_EQ(image.pixel(16, 121), qRgb(255, 255, 255)) << "the frame's white margin, no line before a read";

  char16_t text[260] = {};
  int kind = 0;
  ASSERT_EQ(camera->ScanFrame(text, 260, &kind), 1);
  draw();
  // The read on row 242 puts the line at 121, and it covers rows 119 to 122. With a margin of 8 it
  // runs from column 2 * 8 = 16 to 320 - 16 - 1 = 303.
  for (int y : {119, 122}) EXPECT_EQ(image.pixel(16, y), qRgb(255, 0, 0)) << y;
  EXPECT_EQ(image.pixel(303, 120), qRgb(255, 0, 0));
  EXPECT_NE(image.pixel(16, 124), qRgb(255, 0, 0)) << "four rows high";
  EXPECT_NE(image.pixel(15, 120), qRgb(255, 0, 0)) << "inset twice the margin";
  EXPECT_NE(image.pixel(304, 120), qRgb(255, 0, 0));
}

TEST_F(BarcodeCameraTest, CameraMenuListsNamedCamerasAndSwitches) {
  // The blank name in the middle shows that it is left out of the menu without moving the ids: an
  // entry's id is 10 plus its camera index, so 10 and 12 remain.
  webcam.names = {u"A", u"", u"C"};
  *cameraIndex = 2;
  auto camera = MakeCamera();
  std::vector<std::pair<UINT, bool>> items;
  plat::ModalHooks hooks;
  // Stands in for the popup: it notes the entries and answers 10, which picks camera 0.
  hooks.trackMenu = [&](QMenu* menu, const QPoint&) -> UINT {
    for (QAction* action : menu->actions()) items.emplace_back(plat::CommandId(action), action->isChecked());
    return 10;
  };
  plat::SetModalHooks(hooks);
  EXPECT_EQ(camera->ShowCameraMenu(nullptr), 1);
  EXPECT_EQ(items, (std::vector<std::pair<UINT, bool>>{{10, false}, {12, true}}));
  EXPECT_EQ(*cameraIndex, 0);
  EXPECT_EQ(webcam.stops, 1);
  EXPECT_EQ(webcam.selected, (std::vector<int>{0, 0}));  // chosen, then started
  EXPECT_EQ(webcam.starts, 1);

  hooks.trackMenu = [](QMenu*, const QPoint&) -> UINT { return 0; };  // dismissed
  plat::SetModalHooks(hooks);
  camera->ShowCameraMenu(nullptr);
  EXPECT_EQ(webcam.stops, 1);
  EXPECT_EQ(*cameraIndex, 0);
}

TEST_F(BarcodeCameraTest, ClientCameraPutsEachCodeOnceIntoTheSearchEdit) {
  QWidget owner;
  owner.resize(400, 600);
  QLineEdit edit(&owner);
  QuorRegisterReference(u"SearchEdit", static_cast<QWidget*>(&edit));
  int menus = 0;
  plat::ModalHooks hooks;
  // Counts the menu and answers 0, so no camera is switched.
  hooks.trackMenu = [&](QMenu*, const QPoint&) -> UINT { return ++menus, 0; };
  plat::SetModalHooks(hooks);
  {
    // The inner block ends the client before the edit is unregistered and destroyed.
    CClientCamera client(&owner, MakeCamera());
    // The box covers x 8 to 207 and y 300 to 449, so (50, 350) lies in it and (4, 350) just left
    // of it.
    client.SetBox(QRect(8, 300, 200, 150));
    EXPECT_FALSE(client.RightClick({50, 350})) << "off: no menu";

    edit.setText(QStringLiteral("old"));
    client.Switch(true);
    EXPECT_TRUE(edit.text().isEmpty()) << "switching clears the search";
    EXPECT_EQ(webcam.starts, 1);
    edit.setText(QStringLiteral("dune"));
    webcam.Show("4006381333931");
    // The wait runs the event loop, which the client's grabbing needs. The code is added after the
    // typed word with a space between them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit.text() == QStringLiteral("dune 4006381333931"); }))
        << edit.text().toStdString();
    EXPECT_EQ(sounds, std::vector<std::u16string>{u"BARCODEBEEP.WAV"});
    EXPECT_FALSE(client.Camera().Scanning());
    // The symbol is still in view here. This holds only while five grab periods are shorter than
    // the re-arm delay, so keep that in mind when changing either constant.
    QTest::qWait(5 * CClientCamera::kGrabMs);
    EXPECT_EQ(sounds.size(), 1u) << "no second read before the camera re-arms";

    // Re-armed: the same code again beeps but is not added twice; a new one is.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sounds.size() == 2u; }, 2 * CClientCamera::kRearmMs));
    EXPECT_EQ(edit.text(), QStringLiteral("dune 4006381333931"));
    webcam.Show("9791234567896");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return edit.text() == QStringLiteral("dune 4006381333931 9791234567896"); }, 2 * CClientCamera::kRearmMs))
        << edit.text().toStdString();

    EXPECT_FALSE(client.RightClick({4, 350})) << "outside the box";
    EXPECT_EQ(menus, 0);
    EXPECT_TRUE(client.RightClick({50, 350}));
    EXPECT_EQ(menus, 1);

    client.Switch(false);
    EXPECT_TRUE(edit.text().isEmpty());
    EXPECT_EQ(webcam.stops, 1);
    // The count is taken now because a symbol left in view beeps again after each re-arm, so the
    // number so far depends on timing.
    const std::size_t heard = sounds.size();
    QTest::qWait(3 * CClientCamera::kGrabMs);
    EXPECT_EQ(sounds.size(), heard) << "no grabbing once off";
  }
  QuorRemoveReference(u"SearchEdit");
}

}  // namespace
}  // namespace kestruneui
