/*
 * Creates records by a direct call into kestrunedl, but record sets through QuorCreate.
 */
#include "RecordObjects.h"

namespace kestrunedlpg {

IKestruneRecord* NewRecord() { return kestrunedl::NewRecord(); }

IKestruneRecordSet* NewRecordSet() {
  IKestruneRecordSet* set = nullptr;
  QuorCreate(u"KestruneDL", u"IKestruneRecordSet", &set);
  return set;
}

}  // namespace kestrunedlpg
