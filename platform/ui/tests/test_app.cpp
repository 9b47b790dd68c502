// Gives every test program that links kestrune_test_app one QApplication for
// the whole run, created before the first test and destroyed after the last.
#include <QApplication>

#include <gtest/gtest.h>

namespace {

class ApplicationEnvironment final : public ::testing::Environment {
public:
  void SetUp() override {
    // A web view made by a module loaded later needs the shared GL context,
    // which can only be asked for before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    m_app = new QApplication(m_argc, m_argv);
  }
  void TearDown() override { delete m_app; }

private:
  int m_argc = 1;
  char m_name[8] = "tests";
  char* m_argv[2] = {m_name, nullptr};
  QApplication* m_app = nullptr;
};

[[maybe_unused]] const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

}  // namespace
