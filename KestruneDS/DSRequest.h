#pragma once
// One request of the data server: the parsed request text and the handlers
// that answer it. Lives on a connection thread for one request, inside the
// server's request lock.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "DSServices.h"
#include "KestruneFields.h"
#include "platform/variant.h"

namespace kestruneds {

enum DsVerb : int { DSVERB_RETRIEVE = 0, DSVERB_INSERT = 1, DSVERB_UPDATE = 2, DSVERB_REMOVE = 3 };
enum DsOutput : int { DSOUTPUT_XML = 0, DSOUTPUT_HTML = 1, DSOUTPUT_PNG = 2, DSOUTPUT_JPG = 3, DSOUTPUT_FILE = 4 };
enum DsStyle : int {
  DSSTYLE_CURRENTTHEME = 0,
  DSSTYLE_VIRTUALSHELF = 1,
  DSSTYLE_VIRTUALSHELFCROP = 2,
  DSSTYLE_PLAYMUSIC = 3,
  DSSTYLE_PLAYVIDEO = 4,
};
enum DsSource : int { DSSOURCE_QUERY = 0, DSSOURCE_IMPORTRESULT = 1, DSSOURCE_COLLECTIONNOTES = 2 };

// A value bound to a query placeholder: a 64-bit record id (VT_I8) or a
// 32-bit attachment id (VT_I4).
struct DsParameter {
  VARTYPE type = VT_I8;
  std::int64_t value = 0;
  bool operator==(const DsParameter&) const = default;
};

// What Parse reads out of a request; every request starts from these values.
struct DsParsedRequest {
  DsVerb verb = DSVERB_RETRIEVE;
  DsOutput output = DSOUTPUT_XML;
  DsStyle style = DSSTYLE_CURRENTTHEME;
  DsSource source = DSSOURCE_QUERY;
  int query = -1;
  std::string where;  // UTF-8 WHERE text; the plain path for DSOUTPUT_FILE
  std::vector<DsParameter> parameters;
  std::vector<std::int32_t> attachmentIds;
  std::vector<std::int64_t> recordIds;
  std::map<FieldId, std::u16string> fieldValues;
  int pictureWidth = 0;
  int pictureHeight = 0;
  bool selectionEmpty = false;
  bool operator==(const DsParsedRequest&) const = default;
};

// What an item update did with one field: stored or not, and why a value
// the library cannot hold was refused ("date", "number", "length" with the
// limit in characters, or "field" for a field an update never writes).
struct FieldReport {
  explicit FieldReport(FieldId id, bool isStored = false) : field(id), stored(isStored) {}
  FieldId field;
  bool stored;
  std::string refused;
  int limit = 0;
};

// The elements of a bracket list "name[a,b,...]" (empty ones included);
// empty when `value` is no such list or its brackets are empty.
std::vector<std::string> ParseBracketList(std::string_view value, std::string_view name);

class CDSRequest {
public:
  explicit CDSRequest(const DsServices& services) : m_services(services) {}

  // Reads the request text into Parsed(); false when it is rejected.
  bool Parse(std::string_view text);
  // Record ids and field values of an item update body.
  void ParseUpdateXml(std::string_view body);
  // KFIELD_NOTES of a notes update body.
  void ParseNotesXml(std::string_view body);

  // Answers the request text into `reply` (a complete reply, or nothing).
  void Dispatch(std::string_view text, std::string* reply);

  const DsParsedRequest& Parsed() const { return m_parsed; }

private:
  bool ParseRetrieve(std::string_view rest);
  bool ParseRecords(std::string_view records);
  bool ParseSelection();
  void ParseUpdate(std::string_view rest, std::string_view body);
  // Appends the ids as VT_I8 parameters and builds their WHERE text; false
  // when the filter builder is missing or fails.
  bool BindRecordIds(const std::vector<std::int64_t>& ids, int tail);

  void Retrieve(std::string* reply);
  void RetrieveFile(std::string* reply);
  void RetrieveResource(std::string_view name, std::string* reply);
  void RetrieveQuery(std::string* reply);
  void RetrieveImportResult(std::string* reply);
  std::string RenderRecords(IKestruneRecord** records, int count, int kind);
  std::string RenderPicture(IKestruneRecord* record);
  std::string AttachmentContent(IKestruneRecord* record);
  void Update(std::string* reply);
  bool UpdateNotes(IKestruneDataWorker* worker);
  // One field value of an item update, read for its field's kind.
  struct FieldChange {
    FieldId field;
    FieldValueType type;
    std::int32_t number = 0;
    double date = 0;
    const std::u16string* text = nullptr;
  };
  std::vector<FieldChange> ReadFieldValues(std::vector<FieldReport>* reports);
  bool UpdateItems(IKestruneDataWorker* worker, std::vector<FieldReport>* reports);
  // Appends the note of a location change; whether the notes changed.
  bool AppendLocationNote(IKestruneRecord* record);
  void PostDataChanged();
  SAFEARRAY* TakeParameters();

  DsServices m_services;
  DsParsedRequest m_parsed;
};

}  // namespace kestruneds
