#pragma once
// The exporter: writes library items as RTF, CSV, HTML, plain text or a
// virtual-shelf picture. Created with QuorCreateInstance("KestruneSP",
// "IKestruneExport"). It makes no user-interface call; an export runs wholly
// on the thread that calls Export, callbacks included.
#include <cstdint>

#include "ExportOptions.h"
#include "QuorCom.h"

class IKestruneExport : public IRoot {
public:
  // Copies what the export needs from the record; E_FAIL (settings kept) for
  // a null record.
  virtual HRESULT SetOptions(const EXPORTOPTIONS* options) = 0;
  // Loads, sorts and writes the records; always S_OK and always ends with one
  // EXPORTCB_DONE whose 32-bit argument is the number of files that failed.
  virtual HRESULT Export(EXPORTSOURCE source, const std::int64_t* ids, int count) = 0;
  // Keeps its slot; answers E_NOTIMPL.
  virtual HRESULT Reserved() = 0;

protected:
  ~IKestruneExport() = default;
};
