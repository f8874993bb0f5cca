#pragma once

#include <cstddef>

#include "core/base/tstring.h"

namespace TS50 {

// Engine settings: one process-wide table of text values by name, filled from "::assets/settings.xml", the
// game's start-up code and the engine. Main thread only; no lock.

// A copy of the stored value, or of defaultValue when the key is absent.
TString GetSetting(const TString& key, const TString& defaultValue = TString());
// Stores the pair. "encryptionkey", "cheatcode" and "computerid" re-evaluate cheat mode; then the change hook,
// when one is installed, sees copies of key and value.
void SetSetting(const TString& key, const TString& value);
// The value read like atoi, not zero; a missing key is false.
bool GetSettingBool(const TString& key);

// Program paths ("exepath", "programdir", "startupdir"), the program folder as the current folder, then the
// settings of "::assets/settings.xml". Called once by the game before the engine starts.
void LoadSettingsXml();
// Reads one settings file through the file layer; a missing file changes nothing. False when nothing was loaded.
bool LoadSettingsFile(const TString& fileName);
// Settings from an XML document in memory, plain or packed behind a "ZXML" header: every child element of the
// root is one setting (its name the key, its text the value). Cheat mode is evaluated before the settings are
// written. A broken document is logged and changes nothing; then the answer is false.
bool LoadSettingsFromBuffer(const void* data, std::size_t size);

// Sets "cheatmode" to "1" when "cheatcode" deciphers (keyed by "encryptionkey") to the non-empty "computerid",
// else "0"; stored without the change hook.
void EvaluateCheatMode();
// Empties the table (the platform facade's teardown).
void ClearSettings();

// Told about every SetSetting once the platform facade has its platform data; null (the start) tells no one.
using TSettingChangedHook = void (*)(const TString& key, const TString& value);
void SetSettingChangedHook(TSettingChangedHook hook);

}  // namespace TS50
