// The webcam component on a machine without a camera.
#include <gtest/gtest.h>

#include <QCameraDevice>
#include <QImage>
#include <QMediaDevices>
#include <QPainter>

#include "IWebCam.h"
#include "platform/diag.h"

namespace {

// The object itself is made in the fixture; names compare case-sensitively.
TEST(WebCamFactory, RefusesOtherNames) {
  // The first name differs from the real one only in case; the second is an interface this
  // component's factory does not list.
  for (const char16_t* name : {u"iwebcam", u"IGlintar"}) {
    void* object = nullptr;
    QuorCreateInstance(u"QuorMS", name, &object);
    EXPECT_EQ(object, nullptr);
  }
}

class WebCamWithoutDevice : public ::testing::Test {
protected:
  void SetUp() override {
    // With a camera attached these expectations would not hold. TearDown still runs after a skip,
    // hence its null check.
    if (!QMediaDevices::videoInputs().isEmpty()) GTEST_SKIP() << "a camera is attached";
    ASSERT_EQ(QuorCreate(u"QuorMS", u"IWebCam", &webcam_), S_OK);
    QuorSetDebugSink([](void* context, const char16_t* line) { static_cast<std::u16string*>(context)->append(line); },
                     &debugText_);
  }
  void TearDown() override {
    // The sink holds the address of debugText_, so it is unhooked before the fixture goes away.
    QuorSetDebugSink(nullptr, nullptr);
    if (webcam_) webcam_->Release();
  }

  void ExpectNoFrame() {
    // The start values are wrong on purpose: GetFrame must overwrite all four, and the pixel
    // pointer starts out non-null.
    int width = -1, height = -1, bits = -1;
    BYTE* pixels = reinterpret_cast<BYTE*>(&width);
    EXPECT_EQ(webcam_->GetFrame(&width, &height, &bits, &pixels), S_OK);
    EXPECT_EQ(pixels, nullptr);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(bits, 0);
  }

  IWebCam* webcam_ = nullptr;
  std::u16string debugText_;
};

TEST_F(WebCamWithoutDevice, ListsNoDevice) {
  int count = -1;
  EXPECT_EQ(webcam_->GetDeviceCount(&count), S_OK);
  EXPECT_EQ(count, 0);
  const char16_t* name = u"untouched";
  // With no devices even index 0 is out of range, and the name pointer must stay as it was.
  for (int index : {-1, 0, 1}) EXPECT_EQ(webcam_->GetDeviceName(index, &name), E_FAIL);
  EXPECT_EQ(std::u16string(name), u"untouched");
}

TEST_F(WebCamWithoutDevice, StartFailsWithoutDebugTextAndLeavesNoFrame) {
  // These become device numbers 1, 6 and 0, the last then taken as 1. The empty device list fails
  // each before the range check that would write debug text.
  for (int device : {0, 5, -1}) {
    EXPECT_EQ(webcam_->SelectDevice(device), S_OK);
    EXPECT_EQ(webcam_->SetSize(320, 240), S_OK);
    EXPECT_EQ(webcam_->Start(), E_FAIL);
    EXPECT_EQ(webcam_->GrabFrame(), E_FAIL);
    ExpectNoFrame();
  }
  EXPECT_EQ(debugText_, u"");
  EXPECT_EQ(webcam_->Stop(), S_OK);
  EXPECT_EQ(webcam_->GrabFrame(), E_FAIL);
  ExpectNoFrame();
}

TEST_F(WebCamWithoutDevice, DrawsNothingWithoutAFrame) {
  QImage canvas(32, 24, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  const RECT rect{0, 0, 32, 24};
  {
    QPainter painter(&canvas);
    // Draw reports success without a frame: before the start, after a failed start and grab, and
    // after the stop.
    EXPECT_EQ(webcam_->Draw(&painter, &rect), S_OK);
    webcam_->Start();
    webcam_->GrabFrame();
    EXPECT_EQ(webcam_->Draw(&painter, &rect), S_OK);
    webcam_->Stop();
    EXPECT_EQ(webcam_->Draw(&painter, &rect), S_OK);
  }
  QImage white(32, 24, QImage::Format_RGB32);
  white.fill(Qt::white);
  EXPECT_EQ(canvas, white);
}

}  // namespace
