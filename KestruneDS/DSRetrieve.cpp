// Retrieve requests: plain paths, store queries and the import results.
#include <algorithm>
#include <array>
#include <cstring>

#include "DSRequest.h"
#include "IKestruneDataLayer.h"
#include "IKestruneDataWorker.h"
#include "IKestruneInfo.h"
#include "IKestruneRecordSet.h"
#include "IKestruneResUtil.h"
#include "IKestruneTheme.h"
#include "KestruneStoreClient.h"
#include "Reply.h"
#include "platform/taskmem.h"
#include "platform/text.h"

namespace kestruneds {
namespace {

// The result only points into the block, so it must be used or copied before the block is freed or
// replaced.
std::string_view Bytes(const void* data, int size) {
  return data && size > 0 ? std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(size))
                          : std::string_view();
}

// Copies a CoTaskMemAlloc block and frees it.
std::string TakeBlock(void* data, int size) {
  // The copy must come before the free. The block is freed even when the size is 0 and the copy is
  // empty.
  std::string copy(Bytes(data, size));
  CoTaskMemFree(data);
  return copy;
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Resource names are looked up in the resource library only: nothing that
// could step into another folder.
bool IsPlainResourceName(std::string_view name) {
  return !Contains(name, "/") && !Contains(name, "\\") && !Contains(name, "..");
}

// RetrieveResource accepts a name that contains one of these anywhere, not just at its end.
constexpr std::array<std::string_view, 8> kResourceExtensions = {".png", ".gif", ".jpg", ".xml",
                                                                  ".js",  ".css", ".swf", ".htm"};

TEMPLATEKIND TemplateKindOf(DsStyle style) {
  if (style == DSSTYLE_PLAYMUSIC) return TEMPLATEKIND_PLAYMUSIC;
  if (style == DSSTYLE_PLAYVIDEO) return TEMPLATEKIND_PLAYVIDEO;
  return TEMPLATEKIND_DETAIL;
}

}  // namespace

// Where nothing can be found the reply is left untouched, while a picture or page that fails to
// render still gives a reply, with an empty body.
void CDSRequest::Retrieve(std::string* reply) {
  if (m_parsed.output == DSOUTPUT_FILE)
    RetrieveFile(reply);
  else
    RetrieveQuery(reply);
}

// Names under "res/" come from the resource library, all others from the current theme. A path
// without a known MIME type gets no reply.
void CDSRequest::RetrieveFile(std::string* reply) {
  const std::string_view path = m_parsed.where;
  if (path.starts_with("res/")) {
    // "res/style.css" is passed on as "style.css". The view points into m_parsed.where, which must
    // stay unchanged until the resource is read.
    RetrieveResource(path.substr(4), reply);
    return;
  }
  const std::string_view mimeType = MimeTypeOfPath(path);
  if (!m_services.theme || mimeType.empty()) return;
  void* data = nullptr;
  int size = 0;
  const std::u16string name = plat::Utf8ToUtf16(path);
  if (SUCCEEDED(m_services.theme->GetThemeData(THEMEDATA_MEMBER, name.c_str(), &data, &size)))
    *reply = MakeReply(mimeType, Bytes(data, size));
}

void CDSRequest::RetrieveResource(std::string_view name, std::string* reply) {
  if (!IsPlainResourceName(name)) return;
  const auto provider = CreateObject<IKestruneResUtil>(u"KestruneSP", u"IKestruneResUtil");
  if (!provider) return;
  const std::u16string name16 = plat::Utf8ToUtf16(name);
  // Pages are sorted out before the extension list is used, since ".html" also contains ".htm" and
  // would pass as a plain resource.
  if (Contains(name, ".html")) {
    m_parsed.output = DSOUTPUT_HTML;
    const bool startPage = Contains(name, "index.html") || Contains(name, "index-l.html");
    char* page = nullptr;
    if (SUCCEEDED(provider->GetPage(name16.c_str(), startPage ? RESPAGE_STARTPAGE : RESPAGE_PLAIN, &page)) && page) {
      *reply = MakeReply("text/html", page);
      // Freed only after MakeReply has read the text.
      CoTaskMemFree(page);
    }
    return;
  }
  const std::string_view mimeType = MimeTypeOfPath(name);
  if (mimeType.empty() ||
      std::none_of(kResourceExtensions.begin(), kResourceExtensions.end(), [&](auto e) { return Contains(name, e); }))
    return;
  BYTE* data = nullptr;
  int size = 0;
  if (SUCCEEDED(provider->GetResource(name16.c_str(), &data, &size))) *reply = MakeReply(mimeType, TakeBlock(data, size));
}

// The records belong to the set and the set to the leased worker, so the reply is built completely
// before the set is released. An output other than HTML, PNG or JPG gets no reply when records are
// found.
void CDSRequest::RetrieveQuery(std::string* reply) {
  const kestrune::WorkerLease worker(m_services.dataLayer);
  if (!worker) return;
  IKestruneRecordSet* set = nullptr;
  if (SUCCEEDED(worker->AcquireRecordSet(&set, m_parsed.query, m_parsed.where.c_str(), TakeParameters())) && set) {
    int count = 0;
    set->GetCount(&count);
    const bool playPage = m_parsed.style == DSSTYLE_PLAYMUSIC || m_parsed.style == DSSTYLE_PLAYVIDEO;
    IKestruneRecord* first = nullptr;
    // A play page is rendered even without records, from a null array and a count of 0; other
    // styles then leave the reply untouched.
    if (count < 1) {
      if (playPage) *reply = MakeReply("text/html", RenderRecords(nullptr, 0, TemplateKindOf(m_parsed.style)));
    } else if (m_parsed.output == DSOUTPUT_HTML) {
      // The slots start as null, so a record that GetRecord does not deliver is passed to the
      // template as null, and positions do not shift.
      std::vector<IKestruneRecord*> records(static_cast<std::size_t>(count), nullptr);
      for (int i = 0; i < count; ++i) set->GetRecord(i, &records[static_cast<std::size_t>(i)]);
      *reply = MakeReply("text/html", RenderRecords(records.data(), count, TemplateKindOf(m_parsed.style)));
    } else if (m_parsed.output == DSOUTPUT_PNG && SUCCEEDED(set->GetRecord(0, &first))) {
      *reply = MakeReply("image/png", RenderPicture(first));
    } else if (m_parsed.output == DSOUTPUT_JPG && SUCCEEDED(set->GetRecord(0, &first))) {
      *reply = MakeReply("image/jpg", AttachmentContent(first));
    }
    // From here on the record pointers, and the blobs read through them, must not be used.
    worker->ReleaseRecordSet(&set);
  }
}

void CDSRequest::RetrieveImportResult(std::string* reply) {
  if (!m_services.info) return;
  // The import pane replaces or frees the set only under this lock.
  m_services.info->Lock();
  // The slot is the address of the shared pointer, so it is read through once, under the lock; it
  // may hold null while there is no import result.
  void** slot = nullptr;
  auto* set = SUCCEEDED(m_services.info->GetSharedPtr(ImportResultSetPointer, &slot)) && slot
                  ? static_cast<IKestruneRecordSet*>(*slot)
                  : nullptr;
  // Stays 0 without a set. Both branches below need a count of at least 1, which also keeps them
  // from using a null set.
  int count = 0;
  if (set) set->GetCount(&count);
  if (m_parsed.output == DSOUTPUT_HTML && count >= 1) {
    std::vector<IKestruneRecord*> records(static_cast<std::size_t>(count), nullptr);
    for (int i = 0; i < count; ++i) set->GetRecord(i, &records[static_cast<std::size_t>(i)]);
    *reply = MakeReply("text/html", RenderRecords(records.data(), count, TEMPLATEKIND_IMPORTRESULT));
  } else if (m_parsed.output == DSOUTPUT_PNG && m_parsed.query >= 0 && m_parsed.query < count) {
    // The index from "importresult[n]" counts from 0: with three records, 2 draws the last and 3
    // draws nothing.
    IKestruneRecord* record = nullptr;
    if (SUCCEEDED(set->GetRecord(m_parsed.query, &record))) *reply = MakeReply("image/png", RenderPicture(record));
  }
  // The set is used up to this point, so the lock is held through rendering. A return added above
  // would leave it locked.
  m_services.info->Unlock();
}

// Gives an empty text when there is no theme, rendering fails or no page comes back; otherwise it
// copies the page and frees the block.
std::string CDSRequest::RenderRecords(IKestruneRecord** records, int count, int kind) {
  char* page = nullptr;
  if (!m_services.theme ||
      FAILED(m_services.theme->RenderTemplate(records, count, static_cast<TEMPLATEKIND>(kind), &page)) || !page)
    return {};
  std::string copy(page);
  CoTaskMemFree(page);
  return copy;
}

std::string CDSRequest::RenderPicture(IKestruneRecord* record) {
  BYTE* bytes = nullptr;
  int size = 0;
  // Only this style crops; the width and height are those of the "size" parameter or the defaults.
  const int crop = m_parsed.style == DSSTYLE_VIRTUALSHELFCROP ? 1 : 0;
  if (!m_services.theme || FAILED(m_services.theme->RenderItemPicture(record, ITEMPICTURE_PNG, nullptr, crop,
                                                                      m_parsed.pictureWidth, m_parsed.pictureHeight,
                                                                      &bytes, &size)))
    return {};
  return TakeBlock(bytes, size);
}

// Finds the wanted attachment's position in the record's id blob and reads the content field at
// the same offset. With the ids 7 and 9 and 9 wanted, i is 1 and the field is
// KFIELD_ATTACHMENTCONTENT_BASE + 1.
std::string CDSRequest::AttachmentContent(IKestruneRecord* record) {
  std::int32_t count = 0;
  const void* ids = nullptr;
  int idsSize = 0;
  // The order matters: count is filled before it is compared with the blob's size. Requiring
  // exactly 4 bytes per id keeps the loop inside the blob.
  if (m_parsed.attachmentIds.empty() || FAILED(record->GetInt(KFIELD_ATTACHMENTCOUNT, &count)) || count < 1 ||
      FAILED(record->GetBlob(KFIELD_ATTACHMENTIDS, &ids, &idsSize)) || idsSize != 4 * count)
    return {};
  for (std::int32_t i = 0; i < count; ++i) {
    std::int32_t id = 0;
    // Copied byte by byte, since the blob is untyped and need not be aligned for a 32-bit read.
    std::memcpy(&id, static_cast<const char*>(ids) + 4 * i, sizeof id);
    // Only the first requested attachment is served; further ids in the range are ignored here.
    if (id != m_parsed.attachmentIds.front()) continue;
    const void* content = nullptr;
    int size = 0;
    if (FAILED(record->GetBlob(KFIELD_ATTACHMENTCONTENT_BASE + static_cast<FieldId>(i), &content, &size))) return {};
    // A copy, because RetrieveQuery releases the set that holds the content after this returns.
    return std::string(Bytes(content, size));
  }
  return {};
}

}  // namespace kestruneds
