/*
 * Gives the filter builder the SQL text that suits SQLite: parameter marks, the LIKE operator and
 * the conditions on status, dates and category. The conditions end in a blank so that more text
 * can follow, and name their columns with the table.
 */
#include "SqlBuilder.h"

namespace kestrunedl {

// SQLite's numbered parameter "?N"; ids are bound in order to bare "?".
std::string CKestruneSQL::Param(int n) const { return "?" + std::to_string(n); }
std::string CKestruneSQL::IdParam(int) const { return "?"; }

// SQLite's LIKE ignores the case of ASCII letters.
const char* CKestruneSQL::LikeOperator() const { return "LIKE"; }

std::string CKestruneSQL::StatusDateCondition(int kind, double first, double second) const {
  const std::string d1 = ksqlcore::FormatSqlDate(first);
  // The two open-ended kinds accept a row only when its end date is set, neither NULL nor 0.
  const char* endSet = " AND KESTRUNE_RECORDS.STATUSENDDATE NOTNULL AND KESTRUNE_RECORDS.STATUSENDDATE != 0) ";
  switch (kind) {
    case SQLFILTER_STATUSDATEFROM:
      return "((KESTRUNE_RECORDS.STATUSBEGINDATE >= " + d1 + " OR KESTRUNE_RECORDS.STATUSENDDATE >= " + d1 + ")" +
             endSet;
    case SQLFILTER_STATUSDATETO:
      return "((KESTRUNE_RECORDS.STATUSBEGINDATE <= " + d1 + " OR KESTRUNE_RECORDS.STATUSENDDATE <= " + d1 + ")" +
             endSet;
    // Any other kind is a range with both bounds included, and the one case that uses `second`.
    // One date inside is enough: for 10 to 20, a begin of 5 with an end of 15 matches.
    default: {
      const std::string d2 = ksqlcore::FormatSqlDate(second);
      return "((KESTRUNE_RECORDS.STATUSBEGINDATE >= " + d1 + " AND KESTRUNE_RECORDS.STATUSBEGINDATE <= " + d2 +
             " ) OR (KESTRUNE_RECORDS.STATUSENDDATE >= " + d1 + " AND KESTRUNE_RECORDS.STATUSENDDATE <= " + d2 +
             ")) ";
    }
  }
}

const char* CKestruneSQL::UncategorisedCondition() const { return "(KESTRUNE_RECORDS.SUBID IS NULL) "; }

const char* CKestruneSQL::WithoutStatusCondition() const {
  return "(KESTRUNE_RECORDS.STATUS = -1 OR KESTRUNE_RECORDS.STATUS IS NULL) ";
}

const char* CKestruneSQL::GroupByTail() const { return "GROUP BY KESTRUNE_RECORDS.ID"; }

}  // namespace kestrunedl
