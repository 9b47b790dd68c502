#pragma once
// Calls of the SQL filter builders as the tests write them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IKestruneSQL.h"
#include "platform/taskmem.h"

namespace sqltest {

// One call of BuildWhere (or, with view set, BuildSpecialViewWhere).
struct FilterCall {
  bool view = false;
  int kind = 0;
  int tail = 0;
  int intValue = 0;
  int intFlag = 0;
  std::vector<std::string> texts;
  std::vector<double> dates;
};

inline FilterCall Kind(int kind, int tail) {
  FilterCall call;
  call.kind = kind;
  call.tail = tail;
  return call;
}
inline FilterCall Ints(int kind, int tail, int value, int flag = 1) {
  FilterCall call = Kind(kind, tail);
  call.intValue = value;
  call.intFlag = flag;
  return call;
}
inline FilterCall Texts(int kind, int tail, std::vector<std::string> texts) {
  FilterCall call = Kind(kind, tail);
  call.texts = std::move(texts);
  return call;
}
inline FilterCall Dates(int kind, int tail, std::vector<double> dates) {
  FilterCall call = Kind(kind, tail);
  call.dates = std::move(dates);
  return call;
}
inline FilterCall View(int kind, int tail) {
  FilterCall call = Kind(kind, tail);
  call.view = true;
  return call;
}

// Runs the call and answers the WHERE text, freeing the builder's block.
inline std::string BuildText(IKestruneSQL* builder, const FilterCall& call) {
  char* where = nullptr;
  HRESULT hr;
  if (call.view) {
    hr = builder->BuildSpecialViewWhere(call.kind, call.tail, &where);
  } else {
    std::vector<const char*> texts;
    for (const auto& t : call.texts) texts.push_back(t.c_str());
    hr = builder->BuildWhere(call.kind, call.tail, &call.intValue, call.intFlag, texts.data(),
                             static_cast<int>(texts.size()), call.dates.data(), static_cast<int>(call.dates.size()),
                             &where);
  }
  EXPECT_EQ(hr, S_OK);
  std::string text = where ? where : "";
  CoTaskMemFree(where);
  return text;
}

// A builder made by a component's factory, released at the end of scope.
class Builder {
public:
  explicit Builder(const char16_t* module) {
    EXPECT_EQ(QuorCreate(module, u"IKestruneSQL", &builder_), S_OK);
  }
  Builder(const Builder&) = delete;
  Builder& operator=(const Builder&) = delete;
  ~Builder() {
    if (builder_) builder_->Release();
  }
  IKestruneSQL* get() const { return builder_; }
  std::string Build(const FilterCall& call) const { return BuildText(builder_, call); }

private:
  IKestruneSQL* builder_ = nullptr;
};

}  // namespace sqltest
