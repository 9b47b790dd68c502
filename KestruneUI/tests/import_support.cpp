/*
 * Gives tests fixed inputs and a view into request URLs: settings come from a JSON file, time
 * through a pointer the test keeps, and a query string is split into a map that the single-value
 * lookup searches.
 */
#include "import_support.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kestruneui::test {

WebStoreSettings FixtureSettings() {
  QFile file(QStringLiteral(KESTRUNE_TESTDATA_DIR "/import/signatures.json"));
  file.open(QIODevice::ReadOnly);
  const QJsonObject settings = QJsonDocument::fromJson(file.readAll()).object()[QStringLiteral("settings")].toObject();
  WebStoreSettings out;
  out.accessKeyId = settings[QStringLiteral("accessKeyId")].toString().toStdU16String();
  out.secretKey = settings[QStringLiteral("secretKey")].toString().toLatin1().toStdString();
  for (int i = 0; i < kEcsLocaleCount; ++i) {
    out.locales[i].host = settings[QStringLiteral("hosts")].toArray()[i].toString().toStdU16String();
    out.locales[i].associateTag = settings[QStringLiteral("tags")].toArray()[i].toString().toStdU16String();
  }
  return out;
}

UtcClock FixedClock(const SYSTEMTIME* now) {
  // Captures the pointer, not the time, so writing to `*now` moves the clock; `now` must outlive
  // it.
  return [now](SYSTEMTIME* out) { *out = *now; };
}

std::map<std::u16string, std::u16string> QueryOf(const std::u16string& url) {
  std::map<std::u16string, std::u16string> query;
  const auto start = url.find(u'?');
  if (start == std::u16string::npos) return query;
  for (const QString& pair : QString::fromStdU16String(url.substr(start + 1)).split(u'&')) {
    const auto equals = pair.indexOf(u'=');
    // Without '=', indexOf gives -1 and the whole piece becomes both name and value. A repeated
    // name keeps its last value.
    query[pair.left(equals).toStdU16String()] = pair.mid(equals + 1).toStdU16String();
  }
  return query;
}

std::u16string QueryValue(const std::u16string& url, const std::u16string& name) {
  const auto query = QueryOf(url);
  const auto found = query.find(name);
  // The marker tells a missing parameter from one with an empty value.
  return found == query.end() ? u"<absent>" : found->second;
}

}  // namespace kestruneui::test
