// Reading requests into the parsed request: paths, parameters, record lists,
// bracket lists and the XML bodies of updates.
#include <gtest/gtest.h>

#include "DSRequest.h"
#include "IKestruneSQL.h"
#include "KestrunePseudoUrl.h"
#include "KestruneQueryIds.h"
#include "QuorPublished.h"
#include "ds_environment.h"
#include "platform/taskmem.h"

namespace kestruneds {
namespace {

// Starts with a slash and has none at its end, so the cases add a path such as
// "/retrieve/res/a.css" directly after it.
const std::string kHost = "/" DATA_SERVER_HOST;

// The WHERE text the filter builder writes for `count` item ids.
std::string Where(int count, int tail) {
  IKestruneSQL* sql = nullptr;
  sql = quor::Find<IKestruneSQL>();
  char* where = nullptr;
  // Only the number of ids goes in, not the ids: the ids of a request travel as its parameters. A
  // request for items 7 and 9 therefore has the same text as one for 4 and 5, Where(2,
  // SQLTAIL_GROUPBY).
  sql->BuildWhere(SQLFILTER_ITEMIDS, tail, &count, 1, nullptr, 0, nullptr, 0, &where);
  std::string text = where;
  // The text is copied into the string before its task memory is given back.
  CoTaskMemFree(where);
  return text;
}

// Item ids are compared as 64-bit parameters in the order given. An attachment id is a VT_I4
// parameter, so that case writes its list out by hand.
std::vector<DsParameter> Ids(std::initializer_list<std::int64_t> ids) {
  std::vector<DsParameter> parameters;
  for (const auto id : ids) parameters.push_back({VT_I8, id});
  return parameters;
}

// The lambda starts from a default request and sets only what the case changes. As the whole
// structure is compared, a field the lambda leaves out is checked to have kept its default.
DsParsedRequest Expect(void (*fill)(DsParsedRequest&)) {
  DsParsedRequest parsed;
  fill(parsed);
  return parsed;
}

struct ParseCase {
  const char* name;
  std::string text;
  bool accepted;
  DsParsedRequest parsed;  // compared only when accepted
};

// The list is built at the call, and its Where calls run then, after the caller has made its
// DsServiceScope. Some cases pin down lenient reading: "myoutput=png" is taken as the output, and
// "post" works as well as "POST". Others pin down strictness: the verb "Update" and the record
// type "Item" are refused.
std::vector<ParseCase> ParseCases() {
  const std::string get = "GET " + kHost;
  // Ends in "records=", so a case adds the value first: page + "id[7]&recordtype=item" asks for
  // item 7. The empty range and the current theme leave their fields at the defaults.
  const std::string page = "?output=html&style=currenttheme&range=&records=";
  return {
      {"no header end", get + "/retrieve/res/index.html\n", false, {}},
      {"no space", "GET\n\n", false, {}},
      {"unknown method", "PUT " + kHost + "/retrieve/res/a.css\n\n", false, {}},
      {"empty path", "GET \n\n", false, {}},
      {"other host", "GET /otherhost/retrieve/res/a.css\n\n", false, {}},
      {"verb without slash", get + "/retrieve\n\n", false, {}},
      {"empty verb", get + "//res/a.css\n\n", false, {}},
      {"capital verb", get + "/Update/?recordtype=item\n\n", false, {}},
      {"empty plain path", get + "/retrieve/\n\n", false, {}},
      {"plain path", get + "/retrieve/res/index.html\n\n", true,
       Expect([](DsParsedRequest& p) { p.output = DSOUTPUT_FILE, p.where = "res/index.html"; })},
      {"plain path cut at the query", "post " + kHost + "/retrieve/style.css?v=2\n\n", true,
       Expect([](DsParsedRequest& p) { p.output = DSOUTPUT_FILE, p.where = "style.css"; })},
      {"text after a NUL is not read", get + "/retrieve/a.css\n\n" + std::string(1, '\0') + "junk", true,
       Expect([](DsParsedRequest& p) { p.output = DSOUTPUT_FILE, p.where = "a.css"; })},
      {"one item page", get + "/retrieve/" + page + "id[7]&recordtype=item\n\n", true,
       Expect([](DsParsedRequest& p) {
         // HTML output selects the ATTINFO query, while the picture cases below select the
         // ATTACHMENTS one for the same kind of record list.
         p.output = DSOUTPUT_HTML, p.query = QUERY_ITEMS_ATTINFO_WHERE, p.parameters = Ids({7}),
         p.where = Where(1, SQLTAIL_GROUPBY);
       })},
      {"picture of two items", get + "/retrieve/?output=png&style=virtualshelfcrop&records=id[7,9]&recordtype=item&size=pixel[120]\n\n",
       true, Expect([](DsParsedRequest& p) {
         // Two ids make two parameters and a filter text for two. A single number in the size is
         // the width; the height keeps its default.
         p.output = DSOUTPUT_PNG, p.style = DSSTYLE_VIRTUALSHELFCROP, p.query = QUERY_ITEMS_ATTACHMENTS_WHERE,
         p.parameters = Ids({7, 9}), p.where = Where(2, SQLTAIL_GROUPBY), p.pictureWidth = 120;
       })},
      {"attachment picture", get + "/retrieve/?output=jpg&range=attachment[3]&records=id[7]&recordtype=item\n\n", true,
       Expect([](DsParsedRequest& p) {
         // An attachment range replaces the item query: there is no WHERE text, and the parameters
         // are the item id followed by the attachment id, in that order.
         p.output = DSOUTPUT_JPG, p.query = QUERY_ATTACHMENT, p.attachmentIds = {3},
         p.parameters = {{VT_I8, 7}, {VT_I4, 3}};
       })},
      {"two sizes", get + "/retrieve/?output=png&records=id[1]&recordtype=item&size=pixel[80,60]\n\n", true,
       Expect([](DsParsedRequest& p) {
         // With two numbers the first is the width and the second the height.
         p.output = DSOUTPUT_PNG, p.query = QUERY_ITEMS_ATTACHMENTS_WHERE, p.parameters = Ids({1}),
         p.where = Where(1, SQLTAIL_GROUPBY), p.pictureWidth = 80, p.pictureHeight = 60;
       })},
      {"three sizes set neither", get + "/retrieve/?output=png&records=id[1]&recordtype=item&size=pixel[1,2,3]\n\n", true,
       Expect([](DsParsedRequest& p) {
         // A list of three is not cut to its first two numbers: both sizes keep their defaults,
         // and the request is still accepted.
         p.output = DSOUTPUT_PNG, p.query = QUERY_ITEMS_ATTACHMENTS_WHERE, p.parameters = Ids({1}),
         p.where = Where(1, SQLTAIL_GROUPBY);
       })},
      {"unknown output stays xml", get + "/retrieve/?output=jpeg&records=id[1]&recordtype=item\n\n", true,
       Expect([](DsParsedRequest& p) {
         // "jpeg" is not the known name "jpg", so the output keeps its default instead of failing
         // the request.
         p.query = QUERY_ITEMS_ATTACHMENTS_WHERE, p.parameters = Ids({1}), p.where = Where(1, SQLTAIL_GROUPBY);
       })},
      {"name found anywhere", get + "/retrieve/?myoutput=png&records=importresult[2]&recordtype=item\n\n", true,
       Expect([](DsParsedRequest& p) { p.output = DSOUTPUT_PNG, p.source = DSSOURCE_IMPORTRESULT, p.query = 2; })},
      {"capital recordtype", get + "/retrieve/?output=html&records=id[1]&recordtype=Item\n\n", false, {}},
      {"import results", get + "/retrieve/" + page + "importresult&recordtype=item\n\n", true,
       Expect([](DsParsedRequest& p) { p.output = DSOUTPUT_HTML, p.source = DSSOURCE_IMPORTRESULT; })},
      {"two import indexes", get + "/retrieve/" + page + "importresult[1,2]&recordtype=item\n\n", false, {}},
      {"empty import index", get + "/retrieve/" + page + "importresult[]&recordtype=item\n\n", false, {}},
      {"empty id list", get + "/retrieve/" + page + "id[]&recordtype=item\n\n", false, {}},
      {"unknown records", get + "/retrieve/" + page + "all&recordtype=item\n\n", false, {}},
      {"play page", get + "/retrieve/?output=html&style=playvideo&elevatedzone\n\n", true,
       Expect([](DsParsedRequest& p) {
         // This style needs neither records nor a record type and chooses its query without
         // parameters.
         p.output = DSOUTPUT_HTML, p.style = DSSTYLE_PLAYVIDEO, p.query = QUERY_ITEMS_WITH_FILELIST;
       })},
      {"insert", get + "/insert/?records=id[1]\n\n", true,
       Expect([](DsParsedRequest& p) { p.verb = DSVERB_INSERT; })},
      {"notes update", "POST " + kHost + "/update/?recordtype=CollectionNotes\nContent-Length: 19\n\n<notes>Hello</notes>",
       true, Expect([](DsParsedRequest& p) {
         // The capitals in "CollectionNotes" are accepted here, although "Item" is refused in a
         // retrieve. Notes need no query: the source and the field value are enough.
         p.verb = DSVERB_UPDATE, p.source = DSSOURCE_COLLECTIONNOTES, p.fieldValues = {{KFIELD_NOTES, u"Hello"}};
       })},
      {"item update", "POST " + kHost + "/update/?recordtype=item\n\n<kestrunelw><items><item><field a='x10000002'>4,5</field>"
                      "<field a='x10000006'>New</field></item></items></kestrunelw>",
       true, Expect([](DsParsedRequest& p) {
         // The field x10000002 does not become a value: its "4,5" fills both the record ids and
         // the query parameters. The other field is stored under its field id. The attribute is
         // called "a" here and "n" in the body tests below, so its name does not matter.
         p.verb = DSVERB_UPDATE, p.query = QUERY_ITEMS_ATTACHMENTS_WHERE, p.recordIds = {4, 5},
         p.parameters = Ids({4, 5}), p.where = Where(2, SQLTAIL_GROUPBY), p.fieldValues = {{KFIELD_TITLE, u"New"}};
       })},
  };
}

TEST(DsParse, RequestsReadIntoTheParsedRequest) {
  const DsServiceScope scope;
  for (const ParseCase& c : ParseCases()) {
    SCOPED_TRACE(c.name);
    // A fresh request for each case, so nothing read from one text can show up in the next.
    CDSRequest request(scope.Services());
    // A wrong answer ends the test here, as the parsed fields mean nothing then; the cases after
    // it are not run.
    ASSERT_EQ(request.Parse(c.text), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(request.Parsed(), c.parsed);
    }
  }
}

TEST(DsParse, SelectionGivesItsIdsOrTheEmptyFlag) {
  const DsServiceScope scope;
  const std::string text = "GET " + kHost + "/retrieve/?output=html&records=selected&recordtype=item\n\n";
  // Set before parsing, because Parse itself reads the selection.
  dstest::SetSelection({});
  CDSRequest empty(scope.Services());
  ASSERT_TRUE(empty.Parse(text));
  EXPECT_TRUE(empty.Parsed().selectionEmpty);
  // An empty selection is not a parse failure: the request is accepted with the flag set and the
  // query left at -1.
  EXPECT_EQ(empty.Parsed().query, -1);

  dstest::SetSelection({3, 8});
  CDSRequest selected(scope.Services());
  ASSERT_TRUE(selected.Parse(text));
  EXPECT_FALSE(selected.Parsed().selectionEmpty);
  EXPECT_EQ(selected.Parsed().query, QUERY_ITEMS_ATTINFO_WHERE);
  // From here on a selection behaves like a written list: the result equals that of
  // records=id[3,8].
  EXPECT_EQ(selected.Parsed().parameters, Ids({3, 8}));
  EXPECT_EQ(selected.Parsed().where, Where(2, SQLTAIL_GROUPBY));
  // Leaves the selection empty for whichever test runs next.
  dstest::SetSelection({});
}

// Empty elements between commas are kept, so a position in the list can be relied on: "1,,3" has
// three elements and "," has two. Empty brackets give no element rather than one empty one. A
// missing end bracket or another name, even the longer "pixels", also gives an empty list, so a
// caller cannot tell these apart.
TEST(DsParse, BracketLists) {
  const struct {
    std::string_view value;
    std::vector<std::string> elements;
  } cases[] = {
      {"pixel[120]", {"120"}},
      {"pixel[1,,3]", {"1", "", "3"}},
      {"pixel[,]", {"", ""}},
      {"pixel[]", {}},
      {"pixel[12", {}},
      {"pixels[12]", {}},
      {"id[5]", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseBracketList(c.value, "pixel"), c.elements) << c.value;
}

TEST(DsParse, ItemUpdateBodies) {
  const auto body = [](std::string fields) {
    return "<kestrunelw><items><item>" + fields + "</item></items></kestrunelw>";
  };
  const struct {
    const char* name;
    std::string body;
    // Empty elements are dropped here, unlike in ParseBracketList: "1,,2" gives 1 and 2. A later
    // item's list replaces the earlier one, so "1" and then "2,3" leaves 2 and 3.
    std::vector<std::int64_t> ids;
    // Without the leading x the id field is an ordinary value. A field counts only with exactly
    // one attribute and a number within the item fields. A lone LF becomes CR LF, but a CR LF that
    // is already there is not doubled: "a\r\nb\nc" ends as "a\r\nb\r\nc".
    std::map<FieldId, std::u16string> values;
  } cases[] = {
      {"capital X carries the ids", body("<field n='X10000002'>1,,2</field>"), {1, 2}, {}},
      {"without x the id field is a value", body("<field n='10000002'>9</field>"), {}, {{KFIELD_ID, u"9"}}},
      {"upper and lower hexadecimal", body("<field n='x1000003E'>a</field><field n='x1000004a'>b</field>"), {},
       {{KFIELD_NOTES, u"a"}, {KFIELD_LOCATION, u"b"}}},
      {"beyond the item fields", body("<field n='x10000059'>no</field>"), {}, {}},
      {"two attributes", body("<field n='x10000006' m='1'>no</field>"), {}, {}},
      {"no attribute", body("<field>no</field>"), {}, {}},
      {"line ends made CR LF", body("<field n='x10000006'>a&#13;\nb\nc</field>"), {}, {{KFIELD_TITLE, u"a\r\nb\r\nc"}}},
      {"later items replace earlier values",
       "<kestrunelw><items><item><field n='x10000002'>1</field><field n='x10000006'>A</field></item>"
       "<item><field n='x10000002'>2,3</field><field n='x10000006'>B</field></item></items></kestrunelw>",
       {2, 3}, {{KFIELD_TITLE, u"B"}}},
      {"empty id list keeps none", body("<field n='x10000002'></field>"), {}, {}},
      {"text of nested markup", body("<field n='x10000006'>a<b>c</b></field>"), {}, {{KFIELD_TITLE, u"ac"}}},
      {"not well-formed", body("<field n='x10000006'>a</fild>"), {}, {}},
      {"UTF-8 text", body("<field n='x10000006'>\xC3\xA9t\xC3\xA9</field>"), {}, {{KFIELD_TITLE, u"\u00e9t\u00e9"}}},
  };
  const DsServiceScope scope;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CDSRequest request(scope.Services());
    // Called without a header or URL. A body that cannot be read shows only as empty ids and
    // values.
    request.ParseUpdateXml(c.body);
    EXPECT_EQ(request.Parsed().recordIds, c.ids);
    // Comparing the whole map also proves that an ignored field left no entry behind.
    EXPECT_EQ(request.Parsed().fieldValues, c.values);
  }
}

TEST(DsParse, NotesBodies) {
  const struct {
    std::string body;
    bool hasValue;
  } cases[] = {{"<notes>Some notes</notes>", true}, {"<notes></notes>", false}, {"<other>x</other>", false},
               {"<notes>broken", false}};
  const DsServiceScope scope;
  for (const auto& c : cases) {
    CDSRequest request(scope.Services());
    request.ParseNotesXml(c.body);
    // Empty notes leave no entry at all, just like a wrong root element or broken markup. Only the
    // presence is checked here; the text itself is compared in the "notes update" case above.
    EXPECT_EQ(request.Parsed().fieldValues.count(KFIELD_NOTES), c.hasValue ? 1u : 0u) << c.body;
  }
}

}  // namespace
}  // namespace kestruneds
