// Gives every test program that links kestrune_test_app one QApplication for
// the whole run, created before the first test and destroyed after the last.
#include <QApplication>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The system ids of the threads of `pool`: one task for every thread it may
// run, each held until all have started, so that each lands on a thread of
// its own. Afterwards the pool lets its threads go.
std::set<pid_t> EndPoolThreads(QThreadPool& pool) {
  const std::size_t count = static_cast<std::size_t>(pool.maxThreadCount());
  std::mutex lock;
  std::condition_variable started;
  std::set<pid_t> ids;
  for (std::size_t i = 0; i < count; ++i) {
    pool.start([&] {
      std::unique_lock held(lock);
      ids.insert(gettid());
      started.notify_all();
      started.wait_for(held, 5s, [&] { return ids.size() == count; });
    });
  }
  pool.waitForDone();
  return ids;
}

// Qt's painting fills large areas on the global thread pool. Its threads are
// detached: after the pool lets them go they still have to leave, and one
// that leaves after QtCore's own clean-up at exit keeps its per-thread data
// for good, which the leak check then reports. So the pool's threads are let
// go here and waited for until they have left.
void StopPaintingThreads() {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  for (const pid_t id : EndPoolThreads(*QThreadPool::globalInstance())) {
    const std::filesystem::path task = "/proc/self/task/" + std::to_string(id);
    while (std::filesystem::exists(task) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(1ms);
  }
}

class ApplicationEnvironment final : public ::testing::Environment {
public:
  void SetUp() override {
    // A web view made by a module loaded later needs the shared GL context,
    // which can only be asked for before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    m_app = new QApplication(m_argc, m_argv);
  }
  void TearDown() override {
    StopPaintingThreads();
    delete m_app;
  }

private:
  int m_argc = 1;
  char m_name[8] = "tests";
  char* m_argv[2] = {m_name, nullptr};
  QApplication* m_app = nullptr;
};

[[maybe_unused]] const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

}  // namespace
