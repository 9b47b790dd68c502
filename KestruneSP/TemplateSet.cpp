/*
 * Turns records into an HTML page with the engine that fits the requested kind. Load hands each
 * engine its template text; Render then resets one engine, feeds it records and copies out the
 * page. Both hold the same lock during this work, because an engine keeps its records and result
 * between calls.
 */
#include "TemplateSet.h"

#include <cstring>
#include <string>

#include "platform/taskmem.h"

namespace kestrunesp {

namespace {

// Only the success of the read counts, not the value read; a null record has no id.
bool HasId(IKestruneRecord* record) {
  std::int64_t id = 0;
  return record && SUCCEEDED(record->GetInt64(KFIELD_ID, &id));
}

// Import results carry no quote characters in their media text (written back).
void StripMediaQuotes(IKestruneRecord* record) {
  const char16_t* media = nullptr;
  if (FAILED(record->GetString(KFIELD_MEDIA, &media)) || !media) return;
  std::u16string cleaned(media);
  std::erase_if(cleaned, [](char16_t c) { return c == u'"' || c == u'\''; });
  record->SetString(KFIELD_MEDIA, cleaned.c_str());
}

}  // namespace

void CTemplateSet::Load(const CThemePackage& package, const THEMEDESC& scheme) {
  CritSecLock lock(m_lock);
  for (int slot = 0; slot < TEMPLATE_SLOTS; ++slot) {
    const MemberBytes bytes = package.Member(scheme.templates[slot]);
    const std::string text = bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    m_engines[slot].LoadTemplate(text.c_str());
  }
}

HRESULT CTemplateSet::Render(IKestruneRecord** records, int count, TEMPLATEKIND kind, char** html) {
  TemplateSlot slot;
  RenderMode mode;
  switch (kind) {
    case TEMPLATEKIND_DETAIL:
      // Uses the caller's count, before records without an id are dropped: two records of which
      // one has no id still get the multi template.
      slot = count < 2 ? TEMPLATE_DETAIL : TEMPLATE_DETAILMULTI;
      mode = RENDER_MERGED;
      break;
    case TEMPLATEKIND_IMPORTRESULT: slot = TEMPLATE_IMPORTRESULT; mode = RENDER_EACH; break;
    case TEMPLATEKIND_PLAYMUSIC: slot = TEMPLATE_PLAYMUSIC; mode = RENDER_LISTS; break;
    case TEMPLATEKIND_PLAYVIDEO: slot = TEMPLATE_PLAYVIDEO; mode = RENDER_LISTS; break;
    default: return E_FAIL;
  }
  if (!html || count < 0 || (count > 0 && !records)) return E_FAIL;
  CritSecLock lock(m_lock);
  CTemplateHtml& engine = m_engines[slot];
  engine.SetMode(mode);
  engine.Begin();
  for (int i = 0; i < count; ++i) {
    if (kind == TEMPLATEKIND_IMPORTRESULT) {
      if (!records[i]) continue;
      StripMediaQuotes(records[i]);
      engine.AppendRecord(records[i]);
    } else if (HasId(records[i])) {
      engine.AppendRecord(records[i]);
    }
  }
  engine.Render();
  // The text belongs to the engine and the next Begin invalidates it, so it is copied, terminator
  // included, before the lock is released. `html` is written only on success.
  char* page = nullptr;
  if (!engine.GetResult(&page)) return E_FAIL;
  const std::size_t length = std::strlen(page);
  auto* copy = static_cast<char*>(CoTaskMemAlloc(length + 1));
  if (!copy) return E_OUTOFMEMORY;
  std::memcpy(copy, page, length + 1);
  *html = copy;
  return S_OK;
}

}  // namespace kestrunesp
