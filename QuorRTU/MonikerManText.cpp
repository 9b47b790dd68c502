/*
 * Turns a transfer's stage, byte counts and elapsed time into the texts and the done fraction of a
 * progress record. StatusLine does the most: it takes a label from the resource library, shortens
 * the address to fit and, while data arrives, adds sizes from ByteSizeText. The rate, the fraction
 * and the overall line are worked out separately from the same kind of plain arguments. Nothing is
 * kept between calls.
 */
#include "MonikerManText.h"

#include <algorithm>
#include <cmath>

#include <QString>

#include "QuorCom.h"
#include "platform/format.h"
#include "platform/resource.h"

namespace quorrtu {
namespace {

unsigned StringIdOf(TransferStage stage) {
  switch (stage) {
    case TransferStage::Connecting: return IDS_MONIKER_CONNECTING;
    case TransferStage::Redirecting: return IDS_MONIKER_REDIRECTING;
    case TransferStage::BeginDownload: return IDS_MONIKER_BEGINDOWNLOAD;
    case TransferStage::Downloading: return IDS_MONIKER_DOWNLOADING;
    case TransferStage::EndDownload: return IDS_MONIKER_COMPLETING;
    case TransferStage::SendingRequest: return IDS_MONIKER_SENDING;
  }
  return 0;
}

// Status texts of the platform are shortened to 47 characters.
constexpr std::size_t kStatusTextLength = 47;

}  // namespace

std::u16string MonikerString(unsigned id) {
  HMODULE resources = nullptr;
  QuorGetResource(&resources);
  return plat::LoadResString(resources, id);
}

std::u16string ByteSizeText(std::int64_t bytes) {
  double scaled = static_cast<double>(bytes);
  while (scaled >= 1024) scaled /= 1024;
  // The loop divides by 1024 to match the traditional format, so `scaled` is the number that will
  // be shown. 1536 bytes scale to 1.5 and get two decimals (1.50), 15360 to 15.0 with one, 153600
  // to 150 with none.
  const int precision = bytes < 1024 ? 0 : scaled < 10 ? 2 : scaled < 100 ? 1 : 0;
  return QLocale().formattedDataSize(bytes, precision, QLocale::DataSizeTraditionalFormat).toStdU16String();
}

std::u16string CompactText(std::u16string_view text, std::size_t maxLength) {
  static constexpr std::u16string_view kEllipsis = u"...";
  if (text.size() <= maxLength) return std::u16string(text);
  const std::size_t cut = text.find_last_of(u"/\\");
  std::u16string_view tail = cut == std::u16string_view::npos ? text : text.substr(cut);
  // A last segment too long to fit, or a text without a slash, keeps just its final characters;
  // the head then comes out empty and the result starts with the dots.
  if (tail.size() + kEllipsis.size() > maxLength) tail = text.substr(text.size() - (maxLength - kEllipsis.size()));
  std::u16string result(text.substr(0, maxLength - kEllipsis.size() - tail.size()));
  result += kEllipsis;
  result += tail;
  return result;
}

std::u16string StatusLine(TransferStage stage, std::u16string_view statusText, std::int64_t progress,
                          std::int64_t maximum, int retryCount) {
  const std::u16string label = MonikerString(StringIdOf(stage));
  const std::u16string shortText = CompactText(statusText, kStatusTextLength);
  std::u16string line;
  switch (stage) {
    case TransferStage::Connecting:
    case TransferStage::Redirecting:
      plat::Format(line, u"%s: %s", label, shortText);
      break;
    case TransferStage::BeginDownload:
    case TransferStage::SendingRequest:
      plat::Format(line, u"%s ...", label);
      break;
    case TransferStage::Downloading: {
      std::u16string sizes;
      // A maximum of 0 means the size is not known, so only the bytes received are shown.
      if (maximum != 0) {
        plat::Format(sizes, u"(%s / %s)", ByteSizeText(progress), ByteSizeText(maximum));
      } else {
        plat::Format(sizes, u"(%s)", ByteSizeText(progress));
      }
      plat::Format(line, u"%s %s %s", label, shortText, sizes);
      break;
    }
    case TransferStage::EndDownload:
      plat::Format(line, u"%s %s", label, shortText);
      break;
  }
  if (retryCount <= 0) return line;
  std::u16string withRetry;
  plat::Format(withRetry, u"%s (retry %d)", line, retryCount);
  return withRetry;
}

// The rate is the average since the start, not the current speed. 3000000 bytes in 2000 ms give
// 1500000 bytes per second, and the integer division by 1024 cuts that to 1464 KB/s; below 1024
// bytes per second the text stays empty.
std::u16string SpeedText(std::int64_t bytes, std::int64_t elapsedMs) {
  if (bytes <= 0 || elapsedMs <= 0) return {};
  const auto bytesPerSecond = std::llround(static_cast<double>(bytes) * 1000.0 / static_cast<double>(elapsedMs));
  const auto kilobytesPerSecond = bytesPerSecond / 1024;
  if (kilobytesPerSecond == 0) return {};
  std::u16string text;
  plat::Format(text, u"%d KB/s", kilobytesPerSecond);
  return text;
}

double FractionDone(TransferStage stage, std::int64_t progress, std::int64_t maximum) {
  // The clamp holds the fraction at 1 when more bytes arrive than were announced.
  if (maximum > 0) return std::clamp(static_cast<double>(progress) / static_cast<double>(maximum), 0.0, 1.0);
  return stage == TransferStage::Downloading || stage == TransferStage::EndDownload ? 1.0 : 0.0;
}

std::u16string OverallText(int taskNumber, int taskCount) {
  std::u16string text;
  // The format itself is a resource string, so its placeholders must take the task number first
  // and the count second.
  plat::Format(text, MonikerString(IDS_MONIKER_OVERALL), taskNumber, taskCount);
  return text;
}

QByteArray AcceptLanguage(const QLocale& locale) {
  // The C locale's name is no language tag, so it is replaced by a real one.
  if (locale.language() == QLocale::C) return "en";
  const QString tag = locale.name().replace(u'_', u'-');
  const QString language = tag.section(u'-', 0, 0);
  if (language == tag) return tag.toLatin1();
  return (tag + u',' + language + QStringLiteral(";q=0.9")).toLatin1();
}

}  // namespace quorrtu
