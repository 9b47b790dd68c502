#pragma once
// The import engine under test: the real download queue against a local
// HTTP server, the real options store in temp folders, and a small message
// window in the import pane's place.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QTcpSocket>
#include <QTcpServer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "IKestruneInfo.h"
#include "import/ImportMan.h"
#include "platform/testing/temp_folder.h"
#include "platform/ui/message.h"

namespace kestruneui::test {

// Answers each request by its target (path and query); an answer of nullopt
// holds the request open until Release().
class ImportHttpServer : public QObject {
public:
  using Responder = std::function<std::optional<QByteArray>(const QByteArray& target)>;
  ImportHttpServer();
  void SetResponder(Responder responder) { responder_ = std::move(responder); }
  QByteArray Host() const;  // "127.0.0.1:port"
  const QList<QByteArray>& Targets() const { return targets_; }
  void Release();
  // Stops listening, as a network that is gone: connections are refused.
  void Close() { server_.close(); }

private:
  void Respond(class QTcpSocket* socket, const QByteArray& target);

  QTcpServer server_;
  Responder responder_;
  QList<QByteArray> targets_;
  QList<std::pair<QPointer<QTcpSocket>, QByteArray>> held_;  // a cancelled download drops its socket
};

// A pane that counts the repaint messages it gets.
class TestPane : public plat::MessageWindow<QWidget> {
public:
  bool ProcessWindowMessage(UINT message, WPARAM, LPARAM, LRESULT& result) override;
  int repaints = 0;
};

// A web-store response of `count` items: ASINs prefix0, prefix1, ...
// titled "<prefix> <n>", with a picture on the server when `host` is given.
QByteArray ItemResponse(const QByteArray& prefix, int count, const QByteArray& host = {},
                        const QByteArray& group = "Book");
// A small JPEG picture.
QByteArray JpegBytes();

class ImportEngineTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // Makes the engine; settings point every locale and the film site at the
  // server. The engine uses `queue` as its download queue when one is given.
  void MakeEngine(bool withKeys = true, quor::RootPtr<IMonikerMan> queue = {});
  int* Option(InfoIntOption id);
  // Runs the event loop until `done` holds; false when it never did.
  bool RunUntil(const std::function<bool()>& done, int milliseconds = 10000);
  bool RunUntilIdle();  // every task ready or closed
  const CImportTask& Task(int row) const { return *engine_->Tasks()[row]; }
  std::u16string ResultText(int row, int index, FieldId field) const;
  bool TempFileExists(const char* name) const;

  kestrune::testing::TempFolder root_;
  ImportHttpServer server_;
  std::unique_ptr<TestPane> pane_;
  IKestruneInfo* info_ = nullptr;
  std::unique_ptr<CImportMan> engine_;
  std::vector<std::u16string> messageBoxes_;
};

}  // namespace kestruneui::test
