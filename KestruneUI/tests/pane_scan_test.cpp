// Barcode scanning in the import pane: the pane's camera over a webcam that
// serves painted symbols, read by the real decoder, with the real engine
// searching each code against a local HTTP server.
#include <QTest>

#include "import/BottomPane.h"
#include "IGlintar.h"
#include "import_engine_support.h"
#include "platform/ui/sound.h"
#include "testdata/shell/painted_webcam.h"

namespace kestruneui::test {
namespace {

constexpr UINT_PTR kAfterFadeTimer = 11;
constexpr UINT_PTR kCameraStartTimer = 13;
constexpr char kCode[] = "4006381333931";

class PaneScanTest : public ImportEngineTest {
protected:
  void SetUp() override {
    ImportEngineTest::SetUp();
    plat::SetSoundHook([this](const char16_t* sound, DWORD) { sounds.emplace_back(sound); });
    server_.SetResponder([](const QByteArray&) { return ItemResponse("S", 2); });
  }
  void TearDown() override {
    pane.reset();
    plat::SetSoundHook({});
    ImportEngineTest::TearDown();
  }
  void MakePane(bool withKeys = true) {
    MakeEngine(withKeys);
    *Option(InfoIntOption::ImportSearchCatalog) = 4;
    engine_->LoadDataSourcesFrom(root_.Path() / "none");
    webcam.AddRef();
    auto camera = std::make_unique<CBarcodeCamera>(InfoIntOption::WebcamImport, quor::RootPtr<IWebCam>(&webcam),
                                                   quor::CreateObject<IGlintar>(u"QuorGL", u"IGlintar"));
    pane = std::make_unique<CCtlBottomPane>(nullptr, &pool, std::move(engine_), std::move(camera));
    pane->resize(900, 132);
    pane->show();
    SendMessageW(pane.get(), UWM_PANE_INIT, 0, 0);
  }
  void SetMode(int mode) {
    SendMessageW(pane.get(), UWM_PANE_SETMODE, static_cast<WPARAM>(mode), 0);
    ASSERT_TRUE(RunUntil([this] { return pane->Opacity() == 255; })) << "the fade ends";
  }
  std::vector<std::u16string> Searched() const {
    std::vector<std::u16string> searched;
    for (const auto& task : pane->Engine().Tasks()) searched.push_back(task->keyword);
    return searched;
  }
  // Lets the scan timer run a few more times (or as long, when it stopped).
  void LetScansRun() {
    const int grabs = webcam.grabs;
    RunUntil([&] { return webcam.grabs >= grabs + 5; }, 700);
  }
  int& Active() { return *Option(InfoIntOption::WebcamImportActive); }

  kestrune::testing::PaintedWebCam webcam;  // outlives the pane's camera
  IKestruneCtlPool* pool = nullptr;
  std::unique_ptr<CCtlBottomPane> pane;
  std::vector<std::u16string> sounds;
};

TEST_F(PaneScanTest, ACodeIsSearchedOnceUntilTheCameraReArms) {
  Active() = 1;
  MakePane();
  webcam.Show(kCode);
  SetMode(1);
  // The camera starts after the fade; its timer grabs and reads the code.
  ASSERT_TRUE(RunUntil([this] { return !Searched().empty(); }));
  EXPECT_EQ(webcam.starts, 1);
  EXPECT_EQ(Searched(), std::vector<std::u16string>{u"4006381333931"});
  EXPECT_EQ(sounds, std::vector<std::u16string>{u"BARCODEBEEP.WAV"});
  LetScansRun();
  EXPECT_EQ(Searched().size(), 1u) << "the same code in view is not searched again before the re-arm";

  // Re-armed after its pause, the camera reads the code again.
  ASSERT_TRUE(RunUntil([this] { return Searched().size() == 2; }, 6000));
  EXPECT_EQ(Searched()[1], u"4006381333931");
  EXPECT_EQ(sounds.size(), 2u);

  // The browse bar stops the camera; the scanner stays on for the next time.
  SetMode(0);
  EXPECT_EQ(webcam.stops, 1);
  EXPECT_EQ(Active(), 1);
  const int grabs = webcam.grabs;
  LetScansRun();
  EXPECT_EQ(webcam.grabs, grabs) << "no grabbing in the browse bar";
  EXPECT_EQ(webcam.starts, 1);

  SetMode(1);
  ASSERT_TRUE(RunUntil([this] { return webcam.starts == 2; })) << "back in the import bar it starts again";
  pane->hide();
  EXPECT_EQ(webcam.stops, 2);
  EXPECT_EQ(Active(), 1);
  const int hiddenGrabs = webcam.grabs;
  LetScansRun();
  EXPECT_EQ(webcam.grabs, hiddenGrabs) << "no grabbing while hidden";

  pane->show();
  SetMode(1);
  ASSERT_TRUE(RunUntil([this] { return webcam.starts == 3; }));
  pane.reset();
  EXPECT_GE(webcam.stops, 3);
  EXPECT_EQ(webcam.refs, 1u) << "the pane's camera released the webcam";
  EXPECT_EQ(Active(), 1);
}

// Switching the scanner on starts the camera half a second later; leaving
// the import bar or hiding the pane before then leaves it off.
TEST_F(PaneScanTest, APendingCameraStartDiesWithTheImportBar) {
  const struct {
    const char* name;
    std::function<void(CCtlBottomPane&)> leave;
  } cases[] = {
      {"browse bar", [](CCtlBottomPane& pane) { SendMessageW(&pane, UWM_PANE_SETMODE, 0, 0); }},
      {"hidden", [](CCtlBottomPane& pane) { pane.hide(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pane.reset();
    webcam.starts = 0;
    Active() = 0;
    MakePane();
    SetMode(1);
    SendMessageW(pane.get(), WM_TIMER, kAfterFadeTimer, 0);  // run out the timer that follows the fade
    pane->grab();
    ASSERT_GE(pane->LinkAreas().size(), 3u);
    const RECT scanner = pane->LinkAreas()[2];
    QTest::mouseClick(pane.get(), Qt::LeftButton, {},
                      QPoint((scanner.left + scanner.right) / 2, (scanner.top + scanner.bottom) / 2));
    EXPECT_EQ(Active(), 1) << "the scanner link switched scanning on";
    c.leave(*pane);
    QTest::qWait(700);
    EXPECT_EQ(webcam.starts, 0);
    EXPECT_EQ(Active(), 1);
    // Asked directly, the camera still starts only in the visible import bar.
    SendMessageW(pane.get(), WM_TIMER, kCameraStartTimer, 0);
    EXPECT_EQ(webcam.starts, 0);
  }
}

TEST_F(PaneScanTest, ARefusedSearchTurnsScanningOffWithOneMessage) {
  Active() = 1;
  MakePane(false);
  webcam.Show(kCode);
  SetMode(1);
  ASSERT_TRUE(RunUntil([this] { return !messageBoxes_.empty(); }));
  EXPECT_EQ(Active(), 0);
  EXPECT_EQ(webcam.stops, 1);
  LetScansRun();
  EXPECT_EQ(messageBoxes_.size(), 1u);
  EXPECT_TRUE(Searched().empty());
  EXPECT_TRUE(sounds.empty());
}

}  // namespace
}  // namespace kestruneui::test
