#pragma once

#include "core/base/tstring.h"

namespace TS50 {

// Engine settings: one process-wide table of text values by name, filled from "::assets/settings.xml" (see
// core/file/settingsfile.h), the game's start-up code and the engine. Main thread only; no lock.

// A copy of the stored value, or of defaultValue when the key is absent.
TString GetSetting(const TString& key, const TString& defaultValue = TString());
// Stores the pair; then the listeners, in the order they were added, and the change hook, when one is installed,
// see copies of key and value.
void SetSetting(const TString& key, const TString& value);
// Stores the pair without telling anyone: for values derived from other settings.
void StoreSettingQuietly(const TString& key, const TString& value);
// The value read like atoi, not zero; a missing key is false.
bool GetSettingBool(const TString& key);

// Empties the table (the platform facade's teardown).
void ClearSettings();

// Told about every SetSetting. Listeners belong to the engine's own services and stay for the process; adding one
// twice keeps one.
using TSettingListener = void (*)(const TString& key, const TString& value);
void AddSettingListener(TSettingListener listener);
void RemoveSettingListener(TSettingListener listener);

// Told about every SetSetting after the listeners, once the platform facade has its platform data; null (the
// start) tells no one.
using TSettingChangedHook = TSettingListener;
void SetSettingChangedHook(TSettingChangedHook hook);

}  // namespace TS50
