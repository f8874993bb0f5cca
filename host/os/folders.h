#pragma once

#include <string>

// The user's special folders, following the XDG base-directory rules. Each is returned without a trailing
// separator and is not created here: callers create what they need. Empty means no such folder is known.
namespace host {

// The user's home: $HOME when it is an absolute path, else the password database's entry.
std::string GetHomeFolder();
// Per-user application data: $XDG_DATA_HOME when absolute, else ~/.local/share.
std::string GetUserDataFolder();
// Application data shared by all users: the first folder of $XDG_DATA_DIRS (default
// /usr/local/share:/usr/share) that exists and that this user may write to; empty when none is writable,
// so that callers fall back to the per-user folder.
std::string GetCommonDataFolder();
// The desktop: $XDG_DESKTOP_DIR when absolute, else ~/Desktop.
std::string GetDesktopFolder();
// Per-user runtime files (locks): $XDG_RUNTIME_DIR when absolute, else the per-user data folder.
std::string GetRuntimeFolder();

}  // namespace host
