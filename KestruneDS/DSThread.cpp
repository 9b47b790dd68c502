/*
 * Answers requests one after another under a lock, looking up the services anew each time.
 */
#include "DSThread.h"

#include "DSRequest.h"

namespace kestruneds {

void CKestruneDSThread::HandleRequest(const std::string& request, std::string* reply) {
  std::lock_guard lock(m_requestLock);
  const DsServiceScope scope;
  CDSRequest(scope.Services()).Dispatch(request, reply);
}

}  // namespace kestruneds
