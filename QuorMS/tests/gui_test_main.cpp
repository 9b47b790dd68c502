// Runs the tests inside a GUI application, which the multimedia classes need.
// Test discovery starts the program without the test environment, so the
// offscreen platform is chosen here too.
#include <gtest/gtest.h>

#include <QGuiApplication>

// Qt Multimedia's audio back end keeps its PulseAudio context until exit.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() { return "leak:libpulse\n"; }

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
