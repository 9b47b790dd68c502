#pragma once
// The exporter: loads the records of an export from the library, turns names
// into sort names when the collation option asks for it, sorts them and hands
// them to the writer of the chosen format, one file or one file per record.
#include <cstdint>
#include <string>
#include <vector>

#include "ExportFieldWriter.h"
#include "ExporterCsv.h"
#include "ExporterHtml.h"
#include "ExporterRtf.h"
#include "ExporterTxt.h"
#include "ExporterVs.h"
#include "ExporterXml.h"
#include "IKestruneDataWorker.h"
#include "IKestruneExport.h"
#include "IStringCollation.h"

class IKestruneDataLayer;

namespace kestrunesp {

class CKestruneExport : public IKestruneExport, public CQuorObjectRoot {
public:
  CKestruneExport();

  HRESULT SetOptions(const EXPORTOPTIONS* options) override;
  HRESULT Export(EXPORTSOURCE source, const std::int64_t* ids, int count) override;
  HRESULT Reserved() override { return E_NOTIMPL; }

private:
  void LoadCategoryNames();
  // The WHERE text of the records to export and its parameters; false when
  // there is nothing to export.
  bool BuildQuery(EXPORTSOURCE source, const std::int64_t* ids, int count, char** where, SAFEARRAY** parameters);
  void LoadSortAndWrite(IKestruneDataWorker* worker, const char* where, SAFEARRAY* parameters);
  void ApplySortNames(IKestruneRecord* record);
  void PrepareOutput(int itemCount);
  void BeginOutput();
  void WriteRecord(IKestruneRecord* record);
  void FinishOutput();
  void WriteTotalRow();
  void Progress(const std::u16string& text);
  CExporterBase& Writer();
  bool IsPicture() const { return m_format == EXPORTFORMAT_PNG; }
  bool PerItem() const { return m_scope == EXPORTSCOPE_PERITEM; }

  IKestruneDataLayer* m_dataLayer = nullptr;  // not owned
  int* m_collationOption = nullptr;
  quor::RootPtr<IStringCollation> m_collation;
  quor::RootPtr<IKestruneDataLayerInfo> m_fieldCatalogue;
  CExportFieldWriter m_fieldWriter;

  CExporterRtf m_rtf;
  CExporterCsv m_csv;
  CExporterTxt m_txt;
  CExporterHtml m_html;
  CExporterVs m_vs;
  CExporterXml m_xml;
  CExporterXml m_unknown{u""};

  std::int32_t m_format = EXPORTFORMAT_HTML;
  std::int32_t m_scope = EXPORTSCOPE_SINGLEFILE;
  std::int32_t m_sortColumn = 0;
  bool m_descending = false;
  std::int32_t m_shelfColumns = 1;
  bool m_htmlGrid = false;
  bool m_shelfLabels = false;
  std::vector<FieldId> m_fields;
  std::u16string m_targetPath;
  std::u16string m_csvSeparator = u",";
  std::u16string m_htmlTitle;

  // The running export.
  std::int32_t m_total = 0;
  std::int32_t m_current = 0;
  std::int64_t m_priceSum = 0;
  std::u16string m_filePath;  // file of the document being written
  bool m_fileOk = false;
  std::int32_t m_failedFiles = 0;
};

}  // namespace kestrunesp
