#pragma once
// The texts of the download queue's progress record: status lines, sizes
// and rates.
#include <cstdint>
#include <string>
#include <string_view>

#include <QByteArray>
#include <QLocale>

#include "KestruneRes/ResourceIds.h"

namespace quorrtu {

// Transfer stages a status line is built for, with the status codes owners
// of the queue know from its progress lines.
enum class TransferStage : int {
  Connecting = 2,
  Redirecting = 3,
  BeginDownload = 4,
  Downloading = 5,
  EndDownload = 6,
  SendingRequest = 11,
};

// A string of the resource library, loaded at every use; empty when the
// library is not loaded.
std::u16string MonikerString(unsigned id);

// A byte count as file managers show it: bytes below 1 KB, else three
// significant digits with KB, MB ... in the default locale.
std::u16string ByteSizeText(std::int64_t bytes);

// Shortens a path or URL to at most `maxLength` characters, keeping its last
// segment and putting "..." where the middle was cut.
std::u16string CompactText(std::u16string_view text, std::size_t maxLength);

// The status line of a progress report; "(retry n)" is added for retries.
std::u16string StatusLine(TransferStage stage, std::u16string_view statusText, std::int64_t progress,
                          std::int64_t maximum, int retryCount);

// "n KB/s" for the bytes received so far, or empty while the rate is 0 or
// cannot be measured yet.
std::u16string SpeedText(std::int64_t bytes, std::int64_t elapsedMs);

// The part of a task that is done, 0 to 1. Without a known size, data that
// is arriving or complete counts as all of the task.
double FractionDone(TransferStage stage, std::int64_t progress, std::int64_t maximum);

// "Overall progress (Task n of m)."
std::u16string OverallText(int taskNumber, int taskCount);

// The Accept-Language header for a locale, e.g. "de-DE,de;q=0.9".
QByteArray AcceptLanguage(const QLocale& locale);

}  // namespace quorrtu
