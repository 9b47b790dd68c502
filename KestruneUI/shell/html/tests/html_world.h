#pragma once
// The world of the HTML view tests: the data server's test world (temp
// folders, SQLite library, default theme, resource library) with a running
// data server, the scheme registered, the script bridge and the options
// published, and recording stand-ins for the frame and the control pool.
#include <QObject>
#include <QUrl>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>

#include "ds_environment.h"
#include "recording_shell.h"

class QWebEnginePage;
class QWebEngineView;

namespace htmltest {

class HtmlTest : public ::testing::Test {
protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // The frame's messages, after letting queued work run.
  const std::vector<shelltest::Message>& FrameMessages();
  // Frame messages with this id.
  int CountFrameMessages(UINT id);

  shelltest::PublishedShell* shell = nullptr;
};

// Records the addresses the desktop is asked to open.
class UrlRecorder : public QObject {
  Q_OBJECT
public slots:
  void open(const QUrl& url) { urls.push_back(url); }

public:
  std::vector<QUrl> urls;
};

// Starts and stops the data server of the world.
void StartServer();
void StopServer();

// Runs the event loop until `done` holds or `ms` pass; answers `done()`.
bool WaitUntil(const std::function<bool()>& done, int ms = 20000);
// Loads `url` into the view and waits for the load to finish; its success.
bool LoadAndWait(QWebEngineView* view, const QUrl& url);
// Runs `script` in the page's main frame and waits for its value.
QVariant Js(QWebEnginePage* page, const QString& script);

QUrl SystemUrl(const char* path);

}  // namespace htmltest
