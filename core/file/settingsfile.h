#pragma once

#include <cstddef>

#include "core/base/tstring.h"

namespace TS50 {

// Loading the engine settings from files, and cheat mode, which is derived from three of them.

// Program paths ("exepath", "programdir", "startupdir"), the program folder as the current folder, then the
// settings of "::assets/settings.xml". Called once by the game before the engine starts.
void LoadSettingsXml();
// Reads one settings file through the file layer; a missing file changes nothing. False when nothing was loaded.
bool LoadSettingsFile(const TString& fileName);
// Settings from an XML document in memory, plain or packed behind a "ZXML" header: every child element of the
// root is one setting (its name the key, its text the value). Cheat mode is evaluated before the settings are
// written. A broken, oversized or too deeply nested document is logged (naming source) and changes nothing; then
// the answer is false.
bool LoadSettingsFromBuffer(const void* data, std::size_t size, const TString& source = TString("settings"));

// Sets "cheatmode" to "1" when "cheatcode" deciphers (keyed by "encryptionkey") to the non-empty "computerid",
// else "0"; stored quietly. Also installs the cheat-mode check.
void EvaluateCheatMode();
// From now on every write of "encryptionkey", "cheatcode" or "computerid" re-evaluates cheat mode, before the
// settings' change hook sees the write.
void InstallCheatModeCheck();

}  // namespace TS50
