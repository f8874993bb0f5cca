/*
 * Makes a test's object the current render host and logs each loader switch as text.
 */
#include "tests/support/devicerenderhost.h"

namespace TS50::testing {

DeviceRenderHost::~DeviceRenderHost() {
    // A host installed later stays in place.
    if (GetRenderHost() == this) SetRenderHost(nullptr);
}

void DeviceRenderHost::Install() { SetRenderHost(this); }

bool DeviceRenderHost::ExchangeLoaderEnabled(bool enabled) {
    events.push_back(enabled ? "loader on" : "loader off");
    const bool old = loaderEnabled;
    loaderEnabled = enabled;
    return old;
}

}  // namespace TS50::testing
