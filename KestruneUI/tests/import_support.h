#pragma once
// Shared pieces of the import engine tests: installation settings that point
// at test hosts and a clock that the test moves.
#include <map>
#include <string>

#include "import/EcsRequest.h"
#include "import/WebStoreSettings.h"

namespace kestruneui::test {

// Settings of the known-answer fixture (testdata/import/signatures.json).
WebStoreSettings FixtureSettings();

// A UTC clock standing at `*now`.
UtcClock FixedClock(const SYSTEMTIME* now);

// The query parameters of a URL in their order of appearance, by name.
std::map<std::u16string, std::u16string> QueryOf(const std::u16string& url);
std::u16string QueryValue(const std::u16string& url, const std::u16string& name);

}  // namespace kestruneui::test
