// The updater's window tests need a widget application on the offscreen
// platform, the download queue's texts and no proxy of the user's.
#include <QApplication>
#include <QLocale>

#include <gtest/gtest.h>

#include "QuorCom.h"

namespace {

class QtEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
      qunsetenv(name);
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    m_app = new QApplication(m_argc, m_argv);
    ASSERT_EQ(QuorLoadResource(u"KestruneRes"), S_OK);
  }
  void TearDown() override {
    QuorUnloadResource();
    delete m_app;
    m_app = nullptr;
  }

private:
  int m_argc = 1;
  char m_name[16] = "updater_tests";
  char* m_argv[2] = {m_name, nullptr};
  QApplication* m_app = nullptr;
};

[[maybe_unused]] const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
