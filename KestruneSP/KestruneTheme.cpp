/*
 * Serves themes to the shelf: it loads packages from a folder, selects a scheme in one of them and
 * renders item icons, item pictures and pages with it. LoadThemes fills the package list,
 * SelectTheme finds a file and scheme in it, and PrepareShelfImages then builds the shelf
 * pictures, empties the icon list and loads the templates. GenerateItemIcon and RenderItemPicture
 * draw on those shelf pictures and fail while no scheme is selected. Icons are cached by item id
 * and title, and a stale set marks the slots to be drawn again.
 */
#include "KestruneTheme.h"

#include <algorithm>
#include <cstring>

#include "PictureCodec.h"
#include "PictureMath.h"
#include "platform/bstr.h"
#include "platform/folders.h"
#include "platform/taskmem.h"
#include "platform/text.h"

namespace kestrunesp {

namespace {

std::filesystem::path DefaultDataFolder() {
  const std::filesystem::path configured = KESTRUNE_THEME_FOLDER;
  return configured.empty() ? plat::ProgramFolder() / "Data" : configured;
}

// The comparison ignores ASCII case, so "Shelf.KTP" counts as well.
bool IsPackageFile(const std::filesystem::path& path) {
  return plat::EqualsNoCaseAscii(plat::Utf8ToUtf16(path.extension().string()), u".ktp");
}

// The caller owns the result, and destroying the array frees its strings too. Null comes back when
// the array could not be created.
SAFEARRAY* TextArray(const std::vector<std::u16string>& texts) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(texts.size()));
  BSTR* elements = nullptr;
  if (!array || FAILED(SafeArrayAccessData(array, reinterpret_cast<void**>(&elements)))) return array;
  for (std::size_t i = 0; i < texts.size(); ++i) elements[i] = plat::AllocBstr(texts[i]);
  SafeArrayUnaccessData(array);
  return array;
}

SAFEARRAY* IntArray(const std::vector<std::int32_t>& numbers) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(numbers.size()));
  std::int32_t* elements = nullptr;
  if (!array || FAILED(SafeArrayAccessData(array, reinterpret_cast<void**>(&elements)))) return array;
  std::copy(numbers.begin(), numbers.end(), elements);
  SafeArrayUnaccessData(array);
  return array;
}

// A failed read and a null text both become an empty string. The text is copied, so the result
// does not depend on the record's buffer.
std::u16string StringOf(IKestruneRecord* record, FieldId id) {
  const char16_t* text = nullptr;
  return SUCCEEDED(record->GetString(id, &text)) && text ? std::u16string(text) : std::u16string();
}

// Attachment contents have consecutive field ids, so attachment 2 is the base id plus 2. A missing
// or empty blob gives a null picture, for which the composition uses the generated cover.
QImage AttachmentPicture(IKestruneRecord* record, int index) {
  const void* bytes = nullptr;
  int size = 0;
  if (FAILED(record->GetBlob(KFIELD_ATTACHMENTCONTENT_BASE + static_cast<FieldId>(index), &bytes, &size)) || size <= 0)
    return {};
  return DecodePicture({static_cast<const std::uint8_t*>(bytes), static_cast<std::size_t>(size)});
}

// The first picture attachment (type 1), else attachment 0.
int PictureAttachment(IKestruneRecord* record) {
  const void* types = nullptr;
  int size = 0;
  if (SUCCEEDED(record->GetBlob(KFIELD_ATTACHMENTTYPES, &types, &size)))
    for (int i = 0; i < size / 4; ++i) {
      std::int32_t type = 0;
      // The blob is plain bytes with no promised alignment, so each number is copied out instead
      // of being read through an integer pointer.
      std::memcpy(&type, static_cast<const BYTE*>(types) + 4 * i, 4);
      if (type == 1) return i;
    }
  return 0;
}

// The image list takes premultiplied pixels; a fully transparent pixel
// carries no colour there.
QImage IconImage(const QImage& composed) {
  QImage icon = composed.copy();
  for (int y = 0; y < icon.height(); ++y) {
    auto* pixels = reinterpret_cast<QRgb*>(icon.scanLine(y));
    for (int x = 0; x < icon.width(); ++x)
      if (qAlpha(pixels[x]) == 0) pixels[x] = 0;
  }
  // This changes the format label and leaves the pixels alone, because the composition has already
  // multiplied the colours by alpha. A conversion would multiply again: white at alpha 128 is
  // stored as 128 and would drop to about 64.
  icon.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
  return icon;
}

}  // namespace

CKestruneTheme::CKestruneTheme() : CKestruneTheme(DefaultDataFolder()) {}

CKestruneTheme::CKestruneTheme(std::filesystem::path dataFolder) : m_dataFolder(std::move(dataFolder)) {
  // The service holds a reference to each of these two objects until its destructor releases them.
  QuorCreate(u"KestruneDL", u"IKestruneRecordHelper", &m_helper);
  QuorCreate(u"QuorRTU", u"IStringCollation", &m_collation);
}

CKestruneTheme::~CKestruneTheme() {
  if (m_helper) m_helper->Release();
  if (m_collation) m_collation->Release();
}

// Both forms start as the given title, and the sort form is replaced when the collation supplies
// one. Without a collation, GenerateItemIcon therefore still recognises the stored title.
CKestruneTheme::IconTitle CKestruneTheme::MadeTitle(const std::u16string& title) const {
  IconTitle made{title, title};
  plat::BstrHolder sortForm;
  if (m_collation && SUCCEEDED(m_collation->GetTitleSortName(title.c_str(), sortForm.out(), COLLATE_ARTICLE)) &&
      sortForm.get())
    made.sortForm = sortForm.view();
  return made;
}

// The package stays owned by m_packages. The pointer dies when LoadThemes or ReleaseImages clears
// that list, so it must not be kept after the theme lock is released.
CThemePackage* CKestruneTheme::CurrentPackage() const {
  if (m_packageIndex < 0 || static_cast<std::size_t>(m_packageIndex) >= m_packages.size()) return nullptr;
  return m_packages[static_cast<std::size_t>(m_packageIndex)].get();
}

// The scheme index is checked on each call because loading a package again can change how many
// schemes it has.
THEMEDESC* CKestruneTheme::CurrentScheme() const {
  CThemePackage* package = m_found ? CurrentPackage() : nullptr;
  if (!package || m_schemeIndex < 0 || static_cast<std::size_t>(m_schemeIndex) >= package->SchemeCount()) return nullptr;
  return &package->Scheme(static_cast<std::size_t>(m_schemeIndex));
}

// The file name, scheme index and zoom are kept, so GetCurrentTheme can still report the name, now
// with package index -1.
void CKestruneTheme::ClearSelection() {
  m_found = false;
  m_packageIndex = -1;
  m_shelf = ShelfImages();
}

// Callers get a bare pointer, so the set holds a reference that keeps the data valid after the
// shelf pictures or packages are replaced. The set compares the held pointers, so handing out the
// same picture twice adds one entry.
const void* CKestruneTheme::HandOut(std::shared_ptr<const void> holder, const void* data) {
  if (holder) m_handedOut.insert(std::move(holder));
  return data;
}

// The old packages and the selection go first, so a failed load leaves an empty list. SelectTheme
// has to be called again afterwards.
HRESULT CKestruneTheme::LoadThemes() {
  CritSecLock lock(m_themeLock);
  m_packages.clear();
  ClearSelection();
  std::vector<std::filesystem::path> files;
  std::error_code error;
  // With the error code, a folder that cannot be opened gives an empty range instead of an
  // exception, and the call ends in E_FAIL below.
  for (const auto& entry : std::filesystem::directory_iterator(m_dataFolder, error))
    if (entry.is_regular_file() && IsPackageFile(entry.path())) files.push_back(entry.path());
  if (files.empty()) return E_FAIL;
  // Directory order is unspecified. Sorting gives the same files the same package indexes on each
  // load.
  std::sort(files.begin(), files.end());
  for (const auto& path : files) {
    auto package = std::make_unique<CThemePackage>();
    package->SetPath(plat::Utf8ToUtf16(path.string()));
    package->SetFileName(plat::Utf8ToUtf16(path.filename().string()));
    package->Load(false);
    // A file that yields no members gets no index, so the packages after it move up by one.
    if (package->MemberCount() > 0) m_packages.push_back(std::move(package));
  }
  return S_OK;
}

HRESULT CKestruneTheme::ReleaseImages() {
  CritSecLock lock(m_themeLock);
  m_packages.clear();
  ClearSelection();
  return S_OK;
}

// The caller borrows the service's own list. Its address stays the same across theme changes,
// since PrepareShelfImages empties and refills it in place.
HRESULT CKestruneTheme::GetIconImageList(HIMAGELIST* list) {
  if (!list) return E_INVALIDARG;
  *list = &m_icons;
  return S_OK;
}

HRESULT CKestruneTheme::GetThemeCount(int* count) {
  if (!count) return E_INVALIDARG;
  CritSecLock lock(m_themeLock);
  *count = static_cast<int>(m_packages.size());
  return S_OK;
}

// The seven texts are told apart by position alone, so their order is part of the interface. The
// caller owns the array.
HRESULT CKestruneTheme::GetThemeInfo(int package, SAFEARRAY** info) {
  CritSecLock lock(m_themeLock);
  if (!info || package < 0 || static_cast<std::size_t>(package) >= m_packages.size()) return E_FAIL;
  const CThemePackage& p = *m_packages[static_cast<std::size_t>(package)];
  *info = TextArray({p.Path(), p.FileName(), p.Author(), p.Email(), p.Url(), p.Name(), p.Description()});
  return S_OK;
}

HRESULT CKestruneTheme::GetTemplateCount(int package, int* count) {
  CritSecLock lock(m_themeLock);
  if (!count || package < 0 || static_cast<std::size_t>(package) >= m_packages.size()) return E_FAIL;
  *count = static_cast<int>(m_packages[static_cast<std::size_t>(package)]->SchemeCount());
  return S_OK;
}

// Callers read 11 texts and 9 numbers by position, which is why the two play templates stand at
// the end of the texts, apart from the other templates. The group array has one name per group, in
// scheme order.
HRESULT CKestruneTheme::GetTemplateInfo(int package, int scheme, SAFEARRAY** texts, SAFEARRAY** numbers,
                                        SAFEARRAY** groups) {
  CritSecLock lock(m_themeLock);
  if (!texts || !numbers || !groups || package < 0 || static_cast<std::size_t>(package) >= m_packages.size())
    return E_FAIL;
  const CThemePackage& p = *m_packages[static_cast<std::size_t>(package)];
  if (scheme < 0 || static_cast<std::size_t>(scheme) >= p.SchemeCount()) return E_FAIL;
  const THEMEDESC& t = p.Scheme(static_cast<std::size_t>(scheme));
  *texts = TextArray({t.name, t.screenshot, t.templates[TEMPLATE_DETAIL], t.templates[TEMPLATE_DETAILMULTI],
                      t.templates[TEMPLATE_GALLERY], t.templates[TEMPLATE_GALLERYMULTI],
                      t.templates[TEMPLATE_IMPORTRESULT], t.background, t.levelLabel, t.templates[TEMPLATE_PLAYMUSIC],
                      t.templates[TEMPLATE_PLAYVIDEO]});
  *numbers = IntArray({t.cell.width, t.cell.height, t.cell.hspace, t.cell.vspace, t.baseCell.width, t.baseCell.height,
                       t.baseCell.hspace, t.baseCell.vspace, static_cast<std::int32_t>(t.labelColour)});
  std::vector<std::u16string> names;
  for (const SHELFGROUP& group : t.groups) names.push_back(group.name);
  *groups = TextArray(names);
  return S_OK;
}

// The three picture kinds ignore name and size, while a member needs the size pointer. S_OK does
// not mean that a member was found: for an unknown name, data and size keep the values the caller
// put there.
HRESULT CKestruneTheme::GetThemeData(int kind, const char16_t* name, void** data, int* size) {
  if (!data) return E_INVALIDARG;
  CritSecLock lock(m_themeLock);
  const SharedPicture* picture = kind == THEMEDATA_BACKGROUND   ? &m_shelf.background
                                 : kind == THEMEDATA_RENDERING  ? &m_shelf.rendering
                                 : kind == THEMEDATA_LEVELLABEL ? &m_shelf.levelLabel
                                                                : nullptr;
  if (picture) {
    // Read-only: the handle is shared with other readers.
    *data = const_cast<void*>(HandOut(*picture, picture->get()));
    return S_OK;
  }
  if (kind != THEMEDATA_MEMBER) return E_FAIL;
  const CThemePackage* package = m_found ? CurrentPackage() : nullptr;
  if (!package || !size) return E_FAIL;
  if (const MemberBytes bytes = name ? package->Member(name) : nullptr) {
    *data = const_cast<void*>(HandOut(bytes, bytes->data()));
    *size = static_cast<int>(bytes->size());
  }
  return S_OK;
}

// The name and scheme index are stored before the search, so GetCurrentTheme reports the request
// even when nothing matches. The file name must match exactly, including case.
HRESULT CKestruneTheme::SelectTheme(const char16_t* fileName, int scheme) {
  CritSecLock lock(m_themeLock);
  m_currentFile = fileName ? fileName : u"";
  m_schemeIndex = scheme;
  m_found = false;
  for (std::size_t i = 0; i < m_packages.size(); ++i) {
    // The cast turns a negative scheme into a huge number, so -1 fails the range check without a
    // test of its own.
    if (m_packages[i]->FileName() == m_currentFile && static_cast<unsigned>(scheme) < m_packages[i]->SchemeCount()) {
      m_packageIndex = static_cast<int>(i);
      m_found = true;
      // PrepareShelfImages enters the theme lock a second time, which a critical section allows to
      // the thread that already owns it.
      return PrepareShelfImages(m_zoom);
    }
  }
  return E_FAIL;
}

// Each output is optional. The name points into m_currentFile and holds until the next
// SelectTheme.
HRESULT CKestruneTheme::GetCurrentTheme(const char16_t** fileName, int* package, int* scheme) {
  CritSecLock lock(m_themeLock);
  if (fileName) *fileName = m_currentFile.c_str();
  if (package) *package = m_packageIndex;
  if (scheme) *scheme = m_schemeIndex;
  return S_OK;
}

HRESULT CKestruneTheme::PrepareShelfImages(int zoom) {
  CritSecLock lock(m_themeLock);
  // The zoom is stored even when nothing is selected, so that the next SelectTheme uses it.
  m_zoom = zoom;
  CThemePackage* package = m_found ? CurrentPackage() : nullptr;
  if (!package) return S_OK;
  package->Load(true);
  // The scheme is fetched after the load, because loading may rebuild the schemes and leave an
  // earlier pointer dangling.
  THEMEDESC* scheme = CurrentScheme();
  if (!scheme) {  // the file changed under us and lost the scheme
    ClearSelection();
    return S_OK;
  }
  m_shelf = PrepareShelf(*package, *scheme, zoom);
  {
    CritSecLock icons(m_iconLock);
    m_icons.Clear();
    // The rendering picture goes in first and takes slot 0, so item icons start at slot 1.
    // ReleaseItemIcons relies on this.
    m_icons.Add(*m_shelf.rendering);
    // These three hold slot numbers or titles for the list just emptied. An entry left behind
    // would point an item at another item's icon.
    m_iconIndex.clear();
    m_iconTitle.clear();
    m_stale.clear();
  }
  m_templates.Load(*package, *scheme);
  return S_OK;
}

// An unknown or missing group falls back to the first one, so callers check beforehand that the
// scheme has groups.
std::size_t CKestruneTheme::GroupIndex(const THEMEDESC& scheme, IKestruneRecord* record) const {
  const std::u16string group = StringOf(record, KFIELD_GROUP);
  for (std::size_t i = 0; i < scheme.groups.size(); ++i)
    if (plat::EqualsNoCaseAscii(scheme.groups[i].name, group)) return i;
  return 0;
}

HRESULT CKestruneTheme::GenerateItemIcon(IKestruneRecord* record, int, int lookupOnly, int* index) {
  if (!record || !index) return E_INVALIDARG;
  std::int64_t id = -1;
  record->GetInt64(KFIELD_ID, &id);
  {
    // The cache is checked under the icon lock alone, and the lock is released before the theme
    // lock is taken. Holding it on would reverse the lock order and could deadlock with
    // PrepareShelfImages.
    CritSecLock icons(m_iconLock);
    // An icon shows the title it was made with: one made before the title
    // changed (on another desk, say) is made again. The item list asks with
    // its own records, whose titles may be in their sort form.
    const auto cached = m_iconIndex.find(id);
    const auto made = m_iconTitle.find(id);
    const std::u16string title = StringOf(record, KFIELD_TITLE);
    if (cached != m_iconIndex.end() && !m_stale.contains(cached->second) && made != m_iconTitle.end() &&
        (made->second.stored == title || made->second.sortForm == title)) {
      *index = cached->second;
      return S_OK;
    }
  }
  // A lookup stops here for an icon that is missing, stale or made with another title, and leaves
  // the index untouched.
  if (lookupOnly) return E_FAIL;

  CritSecLock lock(m_themeLock);
  CritSecLock icons(m_iconLock);
  const THEMEDESC* scheme = CurrentScheme();
  if (!scheme || scheme->groups.empty()) return E_FAIL;
  const std::size_t group = GroupIndex(*scheme, record);
  // Icons use attachment 0, whereas RenderItemPicture looks for the first attachment of type 1.
  const QImage picture = AttachmentPicture(record, 0);
  const std::u16string title = StringOf(record, KFIELD_TITLE);
  const QImage composed =
      ComposeItemPicture(m_shelf.IconLayer(*scheme, group), title, picture, RibbonOf(record, m_helper), m_shelf.iconFont);
  if (composed.isNull()) return E_FAIL;
  // The index is searched again because no lock was held for a moment, in which another thread may
  // have added this icon or emptied the list.
  const auto cached = m_iconIndex.find(id);
  int slot = 0;
  // Here a cached icon is stale or shows an old title: it is replaced in place.
  if (cached != m_iconIndex.end() && m_icons.Replace(cached->second, IconImage(composed)))
    slot = cached->second;
  else
    slot = m_icons.Add(IconImage(composed));
  m_iconIndex[id] = slot;
  m_iconTitle[id] = MadeTitle(title);
  // A slot left in the stale set would be composed anew on each request.
  m_stale.erase(slot);
  *index = slot;
  return S_OK;
}

// The theme lock is not taken here, since the template set guards its engines with its own lock.
HRESULT CKestruneTheme::RenderTemplate(IKestruneRecord** records, int count, TEMPLATEKIND kind, char** html) {
  return m_templates.Render(records, count, kind, html);
}

// Icons are only marked, not removed, so indexes already given out stay valid and show the old
// picture until GenerateItemIcon replaces it in the same slot. Ids without an icon are skipped. A
// null list or a count of 0 marks all item icons.
HRESULT CKestruneTheme::ReleaseItemIcons(const std::int64_t* ids, int count) {
  CritSecLock icons(m_iconLock);
  if (ids && count > 0) {
    for (int i = 0; i < count; ++i)
      if (const auto found = m_iconIndex.find(ids[i]); found != m_iconIndex.end()) m_stale.insert(found->second);
    return S_OK;
  }
  m_stale.clear();
  // Slot 0 holds the rendering picture and is left out: with four pictures in the list, slots 1, 2
  // and 3 become stale.
  for (int i = 1; i < m_icons.Count(); ++i) m_stale.insert(i);
  return S_OK;
}

HRESULT CKestruneTheme::RenderItemPicture(IKestruneRecord* record, int format, void*, int crop, int width, int,
                                          BYTE** bytes, int* size) {
  if (!record || !bytes || !size || (format != ITEMPICTURE_BMP && format != ITEMPICTURE_PNG)) return E_FAIL;
  QImage picture;
  {
    CritSecLock lock(m_themeLock);
    const THEMEDESC* scheme = CurrentScheme();
    if (!scheme || scheme->groups.empty()) return E_FAIL;
    const std::size_t group = GroupIndex(*scheme, record);
    picture = ComposeItemPicture(m_shelf.PictureLayer(*scheme, group), StringOf(record, KFIELD_TITLE),
                                 AttachmentPicture(record, PictureAttachment(record)), RibbonOf(record, m_helper),
                                 m_shelf.pictureFont);
    if (picture.isNull()) return E_FAIL;
    // Cropping comes before scaling, so the requested width applies to the visible part.
    if (crop) picture = CropToVisible(picture);
    // Pictures are never enlarged, and a width of 0 or less keeps the size. The height follows in
    // proportion, rounded to nearest: 400 by 601 at width 200 gives 300.5, hence 301.
    if (width > 0 && width < picture.width())
      picture = ResizePicture(picture, width, MulDiv(width, picture.height(), picture.width()));
  }
  // Encoding works on the local picture after the theme lock is released, so other theme calls
  // need not wait for it.
  const std::vector<std::uint8_t> encoded = EncodePicture(picture, format);
  if (encoded.empty()) return E_FAIL;
  // The caller frees the block with CoTaskMemFree. Both outputs are set only once nothing can fail
  // any more.
  auto* block = static_cast<BYTE*>(CoTaskMemAlloc(encoded.size()));
  if (!block) return E_OUTOFMEMORY;
  std::memcpy(block, encoded.data(), encoded.size());
  *bytes = block;
  *size = static_cast<int>(encoded.size());
  return S_OK;
}

}  // namespace kestrunesp
