#pragma once
// Sort names of people and titles, with the article rules of the user's
// language, decided when the object is made. Made by the factory; the caller
// holds the one reference. Used on one thread at a time.
#include <QString>

#include "IStringCollation.h"
#include "IStringUtil.h"

namespace quorrtu {

class CStringCollation : public IStringCollation, public CQuorObjectRoot {
public:
  CStringCollation();
  ~CStringCollation();
  CStringCollation(const CStringCollation&) = delete;
  CStringCollation& operator=(const CStringCollation&) = delete;

  HRESULT GetPersonSortName(const char16_t* text, BSTR* sortName, int flags) override;
  HRESULT GetTitleSortName(const char16_t* text, BSTR* sortName, int flags) override;

private:
  using LineRule = bool (CStringCollation::*)(const QString& line, int flags, QString* result) const;
  HRESULT ConvertLines(const char16_t* text, BSTR* sortName, int flags, LineRule rule);
  bool TitleRule(const QString& line, int flags, QString* result) const;
  bool PersonRule(const QString& line, int flags, QString* result) const;

  IStringUtil* m_stringUtil = nullptr;
  bool m_german = false;  // decided once, from the user's language at creation
};

}  // namespace quorrtu
