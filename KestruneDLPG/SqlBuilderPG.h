#pragma once
// The PostgreSQL dialect of the SQL filter builder: "$N" parameters, status
// kinds that select loans of copies, and a grouping over every item column.
#include "SqlBuilderCore.h"

namespace kestrunedlpg {

class CKestruneSQL : public ksqlcore::CSqlBuilderCore {
protected:
  std::string Param(int n) const override;
  std::string IdParam(int n) const override;
  const char* LikeOperator() const override;
  std::string StatusCondition(int status) const override;
  std::string StatusTargetCondition() const override;
  std::string StatusDateCondition(int kind, double first, double second) const override;
  const char* UncategorisedCondition() const override;
  const char* WithoutStatusCondition() const override;
  const char* GroupByTail() const override;
  const char* ExtraTail(int tail) const override;
};

}  // namespace kestrunedlpg
