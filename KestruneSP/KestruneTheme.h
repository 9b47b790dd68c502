#pragma once
// The theme service: packages of the data folder, the selected scheme with
// its shelf pictures, the item icon cache and the page rendering.
//
// Locks: the theme lock guards packages, selection and shelf pictures; the
// icon lock the icon index and stale set; the template lock (inside the
// template set) the engines. The theme lock is always taken first.
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "IKestruneRecordHelper.h"
#include "IStringCollation.h"
#include "IKestruneTheme.h"
#include "ShelfImages.h"
#include "TemplateSet.h"
#include "ThemePackage.h"
#include "platform/critsec.h"
#include "platform/ui/imagelist.h"

namespace kestrunesp {

class CKestruneTheme : public IKestruneTheme, public CQuorObjectRoot {
public:
  CKestruneTheme();
  explicit CKestruneTheme(std::filesystem::path dataFolder);
  virtual ~CKestruneTheme();
  CKestruneTheme(const CKestruneTheme&) = delete;
  CKestruneTheme& operator=(const CKestruneTheme&) = delete;

  HRESULT LoadThemes() override;
  HRESULT ReleaseImages() override;
  HRESULT GetIconImageList(HIMAGELIST* list) override;
  HRESULT GetThemeCount(int* count) override;
  HRESULT GetThemeInfo(int package, SAFEARRAY** info) override;
  HRESULT GetTemplateCount(int package, int* count) override;
  HRESULT GetTemplateInfo(int package, int scheme, SAFEARRAY** texts, SAFEARRAY** numbers,
                          SAFEARRAY** groups) override;
  HRESULT GetThemeData(int kind, const char16_t* name, void** data, int* size) override;
  HRESULT SelectTheme(const char16_t* fileName, int scheme) override;
  HRESULT GetCurrentTheme(const char16_t** fileName, int* package, int* scheme) override;
  HRESULT PrepareShelfImages(int zoom) override;
  HRESULT GenerateItemIcon(IKestruneRecord* record, int reserved, int lookupOnly, int* index) override;
  HRESULT RenderTemplate(IKestruneRecord** records, int count, TEMPLATEKIND kind, char** html) override;
  HRESULT ReleaseItemIcons(const std::int64_t* ids, int count) override;
  HRESULT RenderItemPicture(IKestruneRecord* record, int format, void* reserved, int crop, int width, int reserved2,
                            BYTE** bytes, int* size) override;

private:
  // The title each item's icon shows, as stored and in its sort form (the
  // article behind), the form in which the item list holds it.
  struct IconTitle {
    std::u16string stored, sortForm;
  };
  // The selected package and scheme, or null (theme lock held).
  CThemePackage* CurrentPackage() const;
  THEMEDESC* CurrentScheme() const;
  void ClearSelection();
  IconTitle MadeTitle(const std::u16string& title) const;
  std::size_t GroupIndex(const THEMEDESC& scheme, IKestruneRecord* record) const;
  // Keeps what was handed out alive for the service's lifetime.
  const void* HandOut(std::shared_ptr<const void> holder, const void* data);

  CRITICAL_SECTION m_themeLock;
  CRITICAL_SECTION m_iconLock;
  const std::filesystem::path m_dataFolder;
  std::vector<std::unique_ptr<CThemePackage>> m_packages;
  std::u16string m_currentFile;
  int m_packageIndex = -1;
  int m_schemeIndex = 0;
  bool m_found = false;
  int m_zoom = 150;
  ShelfImages m_shelf;
  std::set<std::shared_ptr<const void>> m_handedOut;
  plat::ImageList m_icons{32};
  std::map<std::int64_t, int> m_iconIndex;
  std::map<std::int64_t, IconTitle> m_iconTitle;
  std::set<int> m_stale;
  CTemplateSet m_templates;
  IKestruneRecordHelper* m_helper = nullptr;
  IStringCollation* m_collation = nullptr;
};

}  // namespace kestrunesp
