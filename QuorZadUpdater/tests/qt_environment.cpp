// The updater's tests show widgets (on the offscreen platform) and download
// through the queue.
#include <QApplication>

#include "network_test_environment.h"

namespace {

[[maybe_unused]] const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new moniker_test::NetworkTestEnvironment<QApplication>);

}  // namespace
