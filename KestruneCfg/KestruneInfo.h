#pragma once
// The options store.
#include "IKestruneInfo.h"
#include "OptionValues.h"
#include "OptionsFile.h"
#include "UserFolders.h"
#include "platform/critsec.h"

namespace kcfg {

class CKestruneInfo : public IKestruneInfo, public CQuorObjectRoot {
public:
  // Publishes the store as "IKestruneInfo", makes the user's folders and
  // loads the stored options.
  CKestruneInfo();
  // Saves the stored options and deletes the temporary folder.
  ~CKestruneInfo();

  HRESULT GetBuffer(InfoBufferOption id, void** data, int* count) override;
  HRESULT GetIntPtr(InfoIntOption id, int** cell) override;
  HRESULT GetSharedPtr(int id, void*** slot) override;
  HRESULT Reserved() override;
  HRESULT ResizeBuffer(InfoBufferOption id, unsigned count) override;
  HRESULT Lock() override;
  HRESULT Unlock() override;

private:
  void SetDefaults();

  CRITICAL_SECTION m_lock;
  UserFolders m_folders;
  OptionValues m_values;
  OptionsFile m_file;
  void* m_importResultSet = nullptr;
};

}  // namespace kcfg
