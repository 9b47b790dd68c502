/*
 * CKestruneSQL adds no state and no public members, just protected overrides, so it is used
 * through what ksqlcore::CSqlBuilderCore makes public.
 */
#pragma once
// The SQLite dialect of the SQL filter builder.
#include "SqlBuilderCore.h"

namespace kestrunedl {

class CKestruneSQL : public ksqlcore::CSqlBuilderCore {
protected:
  std::string Param(int n) const override;
  std::string IdParam(int n) const override;
  const char* LikeOperator() const override;
  std::string StatusDateCondition(int kind, double first, double second) const override;
  const char* UncategorisedCondition() const override;
  const char* WithoutStatusCondition() const override;
  const char* GroupByTail() const override;
};

}  // namespace kestrunedl
