#include "RecordObjects.h"

namespace kestrunedlpg {

IKestruneRecord* NewRecord() {
  IKestruneRecord* record = nullptr;
  QuorCreate(u"KestruneDL", u"IKestruneRecord", &record);
  return record;
}

IKestruneRecordSet* NewRecordSet() {
  IKestruneRecordSet* set = nullptr;
  QuorCreate(u"KestruneDL", u"IKestruneRecordSet", &set);
  return set;
}

}  // namespace kestrunedlpg
