// The schema a new library gets, compared with the server's catalogue.
#include "pg_support.h"

namespace pgtest {
namespace {

// Adds nothing to PgStoreTest but a name of its own for the schema tests. Each test creates a
// library through the layer. One then compares the server's catalogue and the starting rows with
// exact texts over a second connection, and the other writes and reads categories through the
// worker, including after a login that has to upgrade the table.
class PgSchemaTest : public PgStoreTest {};

// Describes a table in one line, its columns in their stored order. A VARCHAR(512) column called
// name gives "name:character varying(512)". A type without a length gives only its name, because
// joining text with NULL yields NULL and COALESCE turns that into an empty text. The table name
// must be in lower case, as PostgreSQL folds unquoted names and the comparison is exact.
std::string Columns(Db& db, const std::string& table) {
  return db.Scalar(
      "SELECT string_agg(column_name || ':' || data_type || COALESCE('(' || character_maximum_length || ')', ''), "
      "',' ORDER BY ordinal_position) FROM information_schema.columns WHERE table_name = '" + table + "';");
}

// Any change to the creation script, even a moved column or a new index, has to be carried over to
// the texts here.
TEST_F(PgSchemaTest, NewLibraryMatchesTheCatalogue) {
  CreateAndLogIn();
  Db db(Conninfo8());
  // Lists everything in the public schema, so a leftover or additional table fails the test too.
  EXPECT_EQ(db.Scalar("SELECT string_agg(table_name, ',' ORDER BY table_name) FROM information_schema.tables "
                      "WHERE table_schema = 'public';"),
            "kestrune_attachments,kestrune_categories,kestrune_contacts,kestrune_copycheck,kestrune_copyinfo,"
            "kestrune_properties,kestrune_records");
  // The order of the columns is part of the comparison. The order column of the categories stands
  // last, which is also where ALTER TABLE puts a column it adds to an older library.
  const std::pair<const char*, const char*> tables[] = {
      {"kestrune_attachments",
       "_data_text:text,_data_blob:bytea,id:integer,recordid:bigint,type:integer,checksum:bytea,content:bytea"},
      {"kestrune_categories",
       "_data_text:text,_data_blob:bytea,id:integer,parentid:integer,icon:integer,name:character varying(512),"
       "description:text,sort:integer,sortdirection:integer,dvfieldids:bytea,dvfieldorders:bytea,oid:bigint"},
      {"kestrune_properties", "name:character varying(512),value:character varying(1024)"},
      {"kestrune_contacts",
       "_data_text:text,_data_blob:bytea,id:bigint,name:character varying(512),serialno:character varying(512),"
       "email:character varying(512),messenger:character varying(512),phoneno:character varying(512),"
       "mobileno:character varying(512),address:text,memo:text"},
      {"kestrune_copyinfo",
       "_data_text:text,_data_blob:bytea,recordid:bigint,copyindex:bigint,description:text,notes:text,admin:text,"
       "status:text,checkid:bigint"},
      {"kestrune_copycheck",
       "_data_text:text,_data_blob:bytea,id:bigint,recordid:bigint,copyindex:bigint,checkop:text,"
       "checktime:double precision,checkdue:double precision,contactid:bigint,notes:text,admin:text"},
  };
  for (const auto& [table, columns] : tables) EXPECT_EQ(Columns(db, table), columns) << table;
  const std::string records = Columns(db, "kestrune_records");
  // The count includes the two leading data columns.
  EXPECT_EQ(db.Scalar("SELECT count(*) FROM information_schema.columns WHERE table_name = 'kestrune_records';"), "87");
  // The 117 characters end two letters into the asin column. This prefix and the searches below
  // give a short message where the full comparison further down would print the whole list.
  EXPECT_EQ(records.substr(0, 117),
            "_data_text:text,_data_blob:bytea,id:bigint,subid:integer,icon:integer,title:character varying(1024),"
            "status:integer,as");
  // The commas on both sides match a whole column entry, so one that merely ends in the same words
  // does not pass.
  EXPECT_NE(records.find(",package:character varying(128),"), std::string::npos);
  EXPECT_NE(records.find(",releasedate:double precision,"), std::string::npos);
  EXPECT_NE(records.find(",imdbrating:integer,filmlocation:character varying(1024),plot:character varying(2048)"),
            std::string::npos);
  // Every item column, the text lengths being the limits the item page's
  // updates refuse longer values at.
  EXPECT_EQ(records,
            "_data_text:text,_data_blob:bytea,id:bigint,subid:integer,icon:integer,title:character varying(1024),"
            "status:integer,asin:character varying(128),nummedia:character varying(128),"
            "media:character varying(512),publisher:character varying(512),releasedate:double precision,"
            "package:character varying(128),detailurl:text,upc:character varying(128),ean:character varying(128),"
            "imageurllarge:text,imageurlsmall:text,imageurlmedium:text,description:text,"
            "aspectratio:character varying(128),dvdlayers:character varying(128),dvdsides:character varying(128),"
            "pictureformat:character varying(128),region:character varying(128),"
            "runningtime:character varying(128),studio:character varying(512),theatricalrelease:double precision,"
            "audiencerating:character varying(128),actors:text,directors:text,format:text,language:text,"
            "publicationdate:double precision,numpages:character varying(128),"
            "originaltitle:character varying(1024),authors:text,translators:text,isbn:character varying(128),"
            "label:character varying(512),numtracks:character varying(128),artists:text,tracks:text,"
            "esrbrating:character varying(128),features:text,platforms:text,"
            "avgcustomerrating:character varying(128),totalcustomerreview:character varying(128),crrating:text,"
            "crsummary:text,crcomment:text,customfields:text,amazonofferlstid:character varying(512),"
            "amazonprice:character varying(128),amazonavail:character varying(128),dateadded:double precision,"
            "listprice:character varying(128),lowestnewprice:character varying(128),"
            "totalnew:character varying(128),lowestusedprice:character varying(128),"
            "totalused:character varying(128),notes:text,rating:integer,subjects:text,"
            "genre:character varying(512),audioformat:text,catalogno:character varying(512),"
            "customstatus:character varying(128),filelist:text,statustarget:character varying(512),"
            "statusbegindate:double precision,statusenddate:double precision,numcopies:integer,"
            "location:character varying(1024),tag:character varying(1024),amazonsite:integer,"
            "series:character varying(1024),volume:character varying(64),awards:character varying(1024),"
            "salesrank:integer,mpn:character varying(64),creator:character varying(1024),"
            "packagedimensions:character varying(256),deweydecimalnumber:character varying(128),"
            "imdbrating:integer,filmlocation:character varying(1024),plot:character varying(2048)");
  // Only these three tables have a key. In the others the server accepts repeated ids and names,
  // so keeping them unique is up to the code that writes.
  EXPECT_EQ(db.Scalar("SELECT string_agg(tc.table_name || ':' || tc.constraint_name, ',' ORDER BY tc.table_name) "
                      "FROM information_schema.table_constraints tc WHERE constraint_type = 'PRIMARY KEY' AND table_schema = 'public';"),
            "kestrune_contacts:pk_kestrune_contacts,kestrune_copycheck:pk_kestrune_copycheck,"
            "kestrune_records:pk_kestrune_records");

  // The expression cuts each definition down to its column list, and the filter leaves out the
  // indexes behind the primary keys. Column order counts, since an index serves searches by its
  // leading columns best.
  EXPECT_EQ(db.Column("SELECT indexname || ' ' || regexp_replace(indexdef, '^.* USING btree ', '') FROM pg_indexes "
                      "WHERE schemaname = 'public' AND indexname NOT LIKE 'pk_%' ORDER BY indexname;"),
            (std::vector<std::string>{
                "attachmentindex1 (recordid)", "attachmentindex2 (id, type)", "categoryindex1 (id)",
                "contactsindex1 (name)", "copycheckindex1 (recordid, copyindex, contactid)",
                "copyinfoindex1 (recordid, copyindex, checkid)", "recordsindex1 (subid)",
                "recordsindex2 (status, tag, upc, ean, isbn, rating, statustarget, statusbegindate, statusenddate)"}));

  // The aggregate collects a group, nulls included, into an array.
  EXPECT_EQ(db.Scalar("SELECT group_concat(v) FROM (VALUES (1), (NULL), (3)) AS t(v);"), "{1,NULL,3}");
  // Inside an array the server quotes a binary value and doubles its backslash, so \x01 arrives as
  // "\\x01". The C++ literal doubles each backslash once more. Code that reads such arrays must
  // undo the server's escaping before it decodes the bytes.
  EXPECT_EQ(db.Scalar("SELECT group_concat(v) FROM (VALUES ('\\x01'::bytea), ('\\x0203')) AS t(v);"),
            "{\"\\\\x01\",\"\\\\x0203\"}");

  // A new library holds just these two rows. The capital C sorting before the small a holds for a
  // collation by byte value, such as C; many language collations would put admin first.
  EXPECT_EQ(db.Column("SELECT NAME || '=' || VALUE FROM KESTRUNE_PROPERTIES ORDER BY NAME;"),
            (std::vector<std::string>{"CollectionVersion=1", "admin=e1c2fe6c191e59dddc853b917b180983"}));
  // Category 0 is the root with parent -1, and the other eight hang below it. The descriptions
  // must be empty texts and not NULL, as a single NULL would turn the whole joined line into NULL.
  EXPECT_EQ(db.Column("SELECT ID || ':' || PARENTID || ':' || ICON || ':' || NAME || ':' || DESCRIPTION FROM "
                      "KESTRUNE_CATEGORIES ORDER BY OID;"),
            (std::vector<std::string>{"0:-1:0:All media:", "1:0:1:Books:", "2:0:2:Music:", "3:0:3:Films:",
                                      "4:0:4:Games:", "5:0:5:Comics:", "6:0:6:Audio books:", "7:0:7:Magazines:",
                                      "8:0:8:Other:"}));
  // All nine categories start with the same view settings, so DISTINCT leaves one row to compare.
  EXPECT_EQ(db.Scalar("SELECT DISTINCT encode(DVFIELDIDS, 'hex') || ' ' || encode(DVFIELDORDERS, 'hex') || ' ' || "
                      "SORT || ' ' || SORTDIRECTION FROM KESTRUNE_CATEGORIES;"),
            "060000100a0000103f0000100c000010 00000000010000000300000002000000 0 0");
}

// Categories come back in the order they were written, not by id. The order must also survive an
// upgrade of the table.
TEST_F(PgSchemaTest, CategoriesComeInInsertionOrder) {
  CreateAndLogIn();
  IKestruneDataWorker* worker = Worker();
  // Clears the starting categories, so that the lists below hold the test's own three only.
  ASSERT_EQ(worker->RemoveRecords(RECORD_TYPE_CATEGORY, nullptr, 0), S_OK);
  std::vector<IKestruneRecord*> categories;
  // Neither ascending nor descending, so sorting by id in either direction would fail the test.
  for (const std::int32_t id : {5, 2, 9}) {
    categories.push_back(NewRecord(RECORD_TYPE_CATEGORY));
    categories.back()->SetInt(KFIELD_CAT_ID, id);
  }
  ASSERT_EQ(worker->InsertRecords(categories.data(), 3), S_OK);
  // The test gives up its own references once the insert is done, and the reads below go to the
  // database.
  for (IKestruneRecord* category : categories) category->Release();

  // Captures by reference, so the last call uses the worker assigned after the new login.
  const auto ids = [&] {
    IKestruneRecordSet* set = nullptr;
    EXPECT_EQ(worker->AcquireRecordSet(&set, QUERY_CATEGORIES, nullptr, nullptr), S_OK);
    std::vector<std::int32_t> list;
    for (int i = 0; i < CountOf(set); ++i) list.push_back(IntOf(At(set, i), KFIELD_CAT_ID));
    worker->ReleaseRecordSet(&set);
    return list;
  };
  EXPECT_EQ(ids(), (std::vector<std::int32_t>{5, 2, 9}));

  // A library made before the order column existed gets it at the next login.
  Db(Conninfo8()).Exec("ALTER TABLE KESTRUNE_CATEGORIES DROP COLUMN OID;");
  int result = -1;
  // This has to be a login with a password: opening without one gives a read-only session, which
  // could not add the column.
  ASSERT_EQ(layer_->Open(Text(u"admin", u"admin").c_str(), &result), S_OK);
  // The old worker belongs to the opening before this one. Clearing the pointer makes the fixture
  // fetch a worker for the new session.
  worker_ = nullptr;
  worker = Worker();
  // The added column must number the existing rows in their earlier order.
  EXPECT_EQ(ids(), (std::vector<std::int32_t>{5, 2, 9}));
}

}  // namespace
}  // namespace pgtest
