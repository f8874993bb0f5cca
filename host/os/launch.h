#pragma once

#include <string>
#include <vector>

// Opening web and mail addresses in the user's programs. The launcher is started directly with an argument
// vector, never through a shell, and only for http, https and mailto addresses.
namespace host {

// True for "http://", "https://" and "mailto:" addresses (scheme in any case) with something after the
// scheme and no control characters.
bool IsOpenableAddress(const std::string& address);

// Starts the address launcher (by default "xdg-open") with the address as its last argument, without
// waiting for it to finish. False, with a log line, when the address is refused or the launcher cannot be
// started.
bool OpenAddress(const std::string& address);
// The same with the given launcher: the program (searched on PATH when it has no '/') and fixed arguments.
bool OpenAddressWith(const std::vector<std::string>& launcher, const std::string& address);
// Replaces the launcher OpenAddress uses; an empty vector restores the default.
void SetAddressLauncher(std::vector<std::string> launcher);

}  // namespace host
