#pragma once
// The XML format of the format table: it writes empty files.
#include "ExporterBase.h"

namespace kestrunesp {

// Also stands for a format outside the table, with the empty extension.
class CExporterXml : public CExporterBase {
public:
  explicit CExporterXml(const char16_t* extension = u"xml") : m_extension(extension) {}
  const char16_t* GetExtension() override { return m_extension; }
  int GetOutputKind() override { return 0; }

private:
  const char16_t* m_extension;
};

}  // namespace kestrunesp
