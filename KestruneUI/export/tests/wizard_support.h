#pragma once
// What the export wizard tests share: the resource module, captured message
// boxes and a temporary home folder with a desktop.
#include <QString>
#include <QTemporaryDir>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "IKestruneExport.h"
#include "platform/diag.h"

namespace kestruneui::exportui::testing {

// The fields of the record pages of an HTML folder export, written out.
constexpr std::array<std::int32_t, 43> kRecordPageFieldIds = {
    0x10000006, 0x1000003F, 0x1000000A, 0x1000000C, 0x1000001C, 0x10000022, 0x10000038, 0x10000043, 0x1000004A,
    0x10000039, 0x10000041, 0x10000024, 0x1000000B, 0x1000001B, 0x10000028, 0x1000001E, 0x1000002A, 0x10000025,
    0x1000001F, 0x10000026, 0x10000040, 0x1000001D, 0x1000002C, 0x10000042, 0x10000018, 0x10000015, 0x10000019,
    0x1000001A, 0x10000020, 0x10000021, 0x1000002D, 0x1000002E, 0x10000010, 0x10000027, 0x1000000F, 0x10000034,
    0x10000007, 0x1000004B, 0x10000045, 0x1000002B, 0x10000014, 0x1000002F, 0x1000003E};

// Copies the text into a record's text member (which is zeroed beforehand).
inline void SetText(char16_t* target, const QString& text) {
  std::memcpy(target, text.utf16(), sizeof(char16_t) * static_cast<std::size_t>(text.size()));
}

struct ShownBox {
  std::u16string text;
  std::u16string caption;
  UINT type;
};

// Loads the resource module once, points HOME at a temporary folder with a
// "Desktop" in it and captures message boxes while it lives.
class WizardEnvironment {
public:
  WizardEnvironment();
  ~WizardEnvironment();
  QString Desktop() const { return m_home.path() + QStringLiteral("/Desktop"); }
  QString Home() const { return m_home.path(); }
  std::vector<ShownBox> boxes;
  int answer = IDOK;  // what every box answers

private:
  QTemporaryDir m_home;
  QByteArray m_oldHome;
  QByteArray m_oldConfig;
};

// An exporter that writes nothing: it keeps the targets and sources it was
// given and reports `records` records and `failed` failed files through the
// callbacks, or runs `body` in place of all that.
class FakeExporter final : public IKestruneExport {
public:
  HRESULT QueryInterface(const char16_t*, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override { return --m_refs; }  // lives on the test's stack
  HRESULT SetOptions(const EXPORTOPTIONS* options) override;
  HRESULT Export(EXPORTSOURCE source, const std::int64_t* ids, int count) override;
  HRESULT Reserved() override { return E_NOTIMPL; }

  int records = 3;
  int failed = 0;
  std::function<void()> body;
  std::mutex lock;
  std::vector<QString> targets;
  std::vector<std::int32_t> fields;  // of the last record
  int extraFlag = -1;
  std::vector<std::pair<EXPORTSOURCE, std::vector<std::int64_t>>> exports;
  ULONG References() const { return m_refs; }

private:
  std::atomic<ULONG> m_refs{1};
};

}  // namespace kestruneui::exportui::testing
