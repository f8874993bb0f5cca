/*
 * Keeps a process-wide table of text settings and passes changes on. SetSetting writes the table
 * before it calls the listeners and then the hook, so callbacks find it already updated.
 * StoreSettingQuietly and ClearSettings change the table without calling anyone.
 */
#include "core/base/settings.h"

#include <algorithm>
#include <map>
#include <vector>

namespace TS50 {

namespace {

std::map<TString, TString, TByteOrder>& Table() {
    static std::map<TString, TString, TByteOrder> table;
    return table;
}

TSettingChangedHook gChangedHook = nullptr;

std::vector<TSettingListener>& Listeners() {
    static std::vector<TSettingListener> listeners;
    return listeners;
}

}  // namespace

TString GetSetting(const TString& key, const TString& defaultValue) {
    const auto& table = Table();
    const auto it = table.find(key);
    // A key stored with an empty value counts as present and does not get the default.
    return it == table.end() ? defaultValue : it->second;
}

void SetSetting(const TString& key, const TString& value) {
    Table()[key] = value;
    // Listeners may store further settings quietly; copies keep the key and value alive if they do.
    const TString keyCopy = key;
    const TString valueCopy = value;
    const std::vector<TSettingListener>& listeners = Listeners();
    // Indexed, with the size read each time, because a listener may add another and make the
    // vector reallocate; the new one is called in the same round.
    for (std::size_t i = 0; i < listeners.size(); ++i) listeners[i](keyCopy, valueCopy);
    if (gChangedHook != nullptr) gChangedHook(keyCopy, valueCopy);
}

void StoreSettingQuietly(const TString& key, const TString& value) { Table()[key] = value; }

void AddSettingListener(TSettingListener listener) {
    std::vector<TSettingListener>& listeners = Listeners();
    if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end()) listeners.push_back(listener);
}

void RemoveSettingListener(TSettingListener listener) {
    std::vector<TSettingListener>& listeners = Listeners();
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

// Text without a leading number, such as "true", reads as 0 and gives false.
bool GetSettingBool(const TString& key) { return GetSetting(key).ToInt() != 0; }

void ClearSettings() { Table().clear(); }

void SetSettingChangedHook(TSettingChangedHook hook) { gChangedHook = hook; }

}  // namespace TS50
