// The download queue needs a Qt application object and its event loop and
// takes its texts from the resource library.
#include <QCoreApplication>

#include "network_test_environment.h"

namespace {

[[maybe_unused]] const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new moniker_test::NetworkTestEnvironment<QCoreApplication>);

}  // namespace
