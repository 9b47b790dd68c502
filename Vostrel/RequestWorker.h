#pragma once
// CRequestWT: the worker thread of one request. It runs one exchange with
// the data server and hands the result to its owner's thread, queued; a
// reply that brought no body becomes the handler's error page.
#include <QObject>

#include <functional>
#include <string>

#include "PipeClient.h"
#include "StdThread.h"

namespace vostrel {

class CRequestWT final : public QObject, public CStdThreadImpl<CRequestWT> {
public:
  // Called on the thread that made the worker, unless the worker is gone.
  using Done = std::function<void(const Exchange& result)>;

  // `actionDetails` describe the request on the error page.
  CRequestWT(std::string request, std::string actionDetails, Done done, QObject* parent = nullptr);
  ~CRequestWT() override;

  // Signals the stop event, so every wait of the exchange ends at once, and
  // joins the thread.
  void Stop() override;

  int Run();

private:
  const std::string m_request;
  const std::string m_actionDetails;
  const Done m_done;
  int m_stopEvent = -1;
};

}  // namespace vostrel
