#pragma once
// The HTML template engine: a template split into head, item block and tail
// by two markers, filled with field names and values of the appended records.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "IKestruneDataLayerInfo.h"
#include "IKestruneRecord.h"
#include "IKestruneRecordHelper.h"
#include "IStringUtil.h"
#include "TemplateText.h"

namespace kestrunesp {

// How the item block is expanded.
enum RenderMode : int {
  RENDER_EACH = 0,    // one block per record (import results)
  RENDER_MERGED = 1,  // one block with merged values (detail pages)
  RENDER_LISTS = 2,   // one block with joined lists (play lists)
};

class CTemplateBase {
public:
  virtual ~CTemplateBase() = default;
  virtual int LoadTemplate(const char* text) = 0;
  virtual int Reserved() = 0;
  virtual int Begin() = 0;
  virtual int Render() = 0;
  virtual int AppendRecord(IKestruneRecord* record) = 0;
  virtual int GetResult(char** result) = 0;
};

class CTemplateHtml final : public CTemplateBase {
public:
  CTemplateHtml();
  ~CTemplateHtml() override;
  CTemplateHtml(const CTemplateHtml&) = delete;
  CTemplateHtml& operator=(const CTemplateHtml&) = delete;

  void SetMode(RenderMode mode) { m_mode = mode; }

  // Keeps the previous parts when either marker is missing.
  int LoadTemplate(const char* text) override;
  int Reserved() override { return 1; }
  int Begin() override;
  int Render() override;
  int AppendRecord(IKestruneRecord* record) override;
  // The engine's own text, valid until the next Begin; 0 when it is empty.
  int GetResult(char** result) override;

private:
  using Values = std::map<FieldId, std::u16string>;

  void StoreFields(IKestruneRecord* record, Values& values);
  std::u16string AttachmentList(IKestruneRecord* record);
  std::u16string StatusValue(IKestruneRecord* record);
  std::u16string MultiValueText(int distinct) const;
  TokenTexts Settings();
  TokenTexts FieldNames();
  std::u16string JoinedIds(std::u16string_view separator) const;
  std::u16string ExpandEach();
  std::u16string ExpandMerged();
  std::u16string ExpandLists();

  RenderMode m_mode = RENDER_MERGED;
  IStringUtil* m_strings = nullptr;
  IKestruneDataLayerInfo* m_catalogue = nullptr;
  IKestruneRecordHelper* m_helper = nullptr;
  int* m_detailMode = nullptr;
  HMODULE m_resources = nullptr;
  std::vector<std::u16string> m_pictureNames;
  std::string m_head, m_block, m_tail, m_result;
  std::vector<std::int64_t> m_ids;
  std::vector<Values> m_records;
};

}  // namespace kestrunesp
