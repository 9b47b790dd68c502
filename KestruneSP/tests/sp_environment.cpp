// One environment for a whole test program: a GUI application (fonts for the
// picture texts), temp user folders, the product's resource library, an
// English locale and the options store the template engines read.
#include <QGuiApplication>
#include <QLocale>

#include <gtest/gtest.h>

#include "IKestruneInfo.h"
#include "sp_environment.h"
#include "platform/testing/temp_folder.h"

namespace sptest {

namespace {

IKestruneInfo* g_options = nullptr;

class SpEnvironment final : public ::testing::Environment {
public:
  void SetUp() override {
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
      qputenv(name, QByteArray::fromStdString(m_home.Path().string()));
    m_app = new QGuiApplication(m_argc, m_argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_EQ(QuorLoadResource(u"KestruneRes"), S_OK);
    QuorCreate(u"KestruneCfg", u"IKestruneInfo", &g_options);
    ASSERT_TRUE(g_options);
  }
  void TearDown() override {
    g_options->Release();
    delete m_app;
  }

private:
  kestrune::testing::TempFolder m_home;
  int m_argc = 1;
  char m_name[8] = "tests";
  char* m_argv[2] = {m_name, nullptr};
  QGuiApplication* m_app = nullptr;
};

[[maybe_unused]] const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new SpEnvironment);

}  // namespace

int& DetailModeOption() {
  int* cell = nullptr;
  g_options->GetIntPtr(InfoIntOption::DetailMode, &cell);
  return *cell;
}

}  // namespace sptest
