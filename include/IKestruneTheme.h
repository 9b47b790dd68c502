#pragma once
// The theme service: theme packages and their schemes, the virtual-shelf
// pictures at a zoom, item icons and pictures, and item pages rendered from
// the scheme's templates. Created once with
// QuorCreateInstance("KestruneSP", "IKestruneTheme") and published as
// "IKestruneTheme". Safe to call from the user-interface thread, the icon
// worker and the data service's request threads.
#include <cstdint>

#include "IKestruneRecord.h"
#include "QuorCom.h"
#include "platform/ui/handles.h"
#include "platform/variant.h"

// The page RenderTemplate renders.
enum TEMPLATEKIND : int {
  TEMPLATEKIND_DETAIL = 0,        // detail page (detailmulti for two or more records)
  TEMPLATEKIND_IMPORTRESULT = 1,  // one block per import result
  TEMPLATEKIND_PLAYMUSIC = 2,     // music play list
  TEMPLATEKIND_PLAYVIDEO = 3,     // video play list
};

// GetThemeData kinds.
enum THEMEDATA : int {
  THEMEDATA_BACKGROUND = 0,  // HBITMAP of the shelf board
  THEMEDATA_RENDERING = 1,   // HBITMAP of the empty cell (icon 0)
  THEMEDATA_LEVELLABEL = 2,  // HBITMAP of the level label
  THEMEDATA_MEMBER = 3,      // bytes of a member file of the current package
};

// RenderItemPicture formats.
constexpr int ITEMPICTURE_BMP = 0;
constexpr int ITEMPICTURE_PNG = 1;

// The package every installation carries; selected with scheme 0 when the
// chosen theme cannot be.
#define KESTRUNE_DEFAULT_THEME u"Brisal3.ktp"

class IKestruneTheme : public IRoot {
public:
  // Loads every "*.ktp" of the data folder; E_FAIL when there is none.
  virtual HRESULT LoadThemes() = 0;
  // Frees the packages and shelf pictures; no scheme is selected afterwards.
  virtual HRESULT ReleaseImages() = 0;
  // The icon image list, owned by the service.
  virtual HRESULT GetIconImageList(HIMAGELIST* list) = 0;
  virtual HRESULT GetThemeCount(int* count) = 0;
  // 7 BSTRs: path, file name, author, e-mail, web address, name, description.
  virtual HRESULT GetThemeInfo(int package, SAFEARRAY** info) = 0;
  virtual HRESULT GetTemplateCount(int package, int* count) = 0;
  // 11 BSTRs (name, screenshot, detail, detailmulti, gallery, gallerymulti,
  // importresult, background, level label, playmusic, playvideo), 9 ints
  // (working cell width, height, hspace, vspace, the four base values, label
  // colour) and one BSTR per group name.
  virtual HRESULT GetTemplateInfo(int package, int scheme, SAFEARRAY** texts, SAFEARRAY** numbers,
                                  SAFEARRAY** groups) = 0;
  // Kinds 0 to 2: a read-only HBITMAP (size not written); kind 3: the bytes
  // of the current package's member `name` and their count. Everything handed
  // out is immutable and owned by the service, which keeps it alive for its
  // own lifetime even when the shelf is prepared again, so other threads may
  // keep reading it. A missing member leaves both outputs and answers S_OK.
  virtual HRESULT GetThemeData(int kind, const char16_t* name, void** data, int* size) = 0;
  virtual HRESULT SelectTheme(const char16_t* fileName, int scheme) = 0;
  // The name text stays owned by the service until the next SelectTheme.
  virtual HRESULT GetCurrentTheme(const char16_t** fileName, int* package, int* scheme) = 0;
  virtual HRESULT PrepareShelfImages(int zoom) = 0;
  virtual HRESULT GenerateItemIcon(IKestruneRecord* record, int reserved, int lookupOnly, int* index) = 0;
  // *html receives a NUL-terminated UTF-8 copy of the page in CoTaskMemAlloc
  // memory that the caller frees with CoTaskMemFree.
  virtual HRESULT RenderTemplate(IKestruneRecord** records, int count, TEMPLATEKIND kind, char** html) = 0;
  virtual HRESULT ReleaseItemIcons(const std::int64_t* ids, int count) = 0;
  // Encoded picture in CoTaskMemAlloc memory that the caller frees.
  virtual HRESULT RenderItemPicture(IKestruneRecord* record, int format, void* reserved, int crop, int width,
                                    int reserved2, BYTE** bytes, int* size) = 0;

protected:
  ~IKestruneTheme() = default;
};
