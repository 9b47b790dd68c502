#pragma once
// The environment of tests that download through the queue: a Qt application
// object of type App (its event loop carries the transfers), the resource
// library with the queue's texts, a fixed locale and no proxy of the user's.
#include <QLocale>
#include <QtGlobal>

#include <gtest/gtest.h>

#include "QuorCom.h"

namespace moniker_test {

template <class App>
class NetworkTestEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
      qunsetenv(name);
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    m_app = new App(m_argc, m_argv);
    ASSERT_EQ(QuorLoadResource(u"KestruneRes"), S_OK);
  }
  void TearDown() override {
    QuorUnloadResource();
    delete m_app;
    m_app = nullptr;
  }

private:
  int m_argc = 1;
  char m_name[16] = "network_tests";
  char* m_argv[2] = {m_name, nullptr};
  App* m_app = nullptr;
};

}  // namespace moniker_test
