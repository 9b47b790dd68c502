#pragma once
// The data server: answers the pseudo-URL requests of the embedded web views
// over the local socket "KestruneDataServerPipe" in the user's runtime folder.
// Created with QuorCreateInstance("KestruneDS", "IKestrunePipeServer") and
// published as "IKestrunePipeServer" by the main frame, which starts it with
// its window and stops it when the window goes.
#include "QuorCom.h"

// The socket's file name inside the runtime folder.
#define KESTRUNE_DATA_SERVER_PIPE u"KestruneDataServerPipe"

class IKestrunePipeServer : public IRoot {
public:
  // Keeps its slot; answers E_NOTIMPL.
  virtual HRESULT Reserved() = 0;
  // Starts listening; does nothing while running. Always S_OK.
  virtual HRESULT Start() = 0;
  // Stops listening and waits until every connection has ended; does nothing
  // while stopped. Always S_OK.
  virtual HRESULT Stop() = 0;

protected:
  ~IKestrunePipeServer() = default;
};
