/*
 * Shows a movie over the game through a player made by a factory; the built-in factory gives none,
 * so Start then returns false. Start checks the player, resolves the movie below the asset folder,
 * passes the localised texts and begins playback. Only after that does it keep the player and
 * change the platform's cursor and dialog mode. A held player therefore marks the changed screen
 * state, which Stop undoes.
 */
#include "core/online/flashhost.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>

#include "core/base/settings.h"
#include "core/online/simplehttp.h"
#include "core/system/platform.h"
#include "core/system/platformdata.h"
#include "core/text/stringtable.h"

namespace TS50 {

namespace {

// Text that is not a number reads as 0 and leaves the player enabled.
bool DxBroken() { return std::atoi(GetSetting("dxbroken").CStr()) != 0; }

}  // namespace

std::unique_ptr<TFlashPlayer> CreateFlashPlayer() { return nullptr; }

bool IsFlashInstalled() { return false; }

// Works in two stages: the name is refused by its spelling first, then the real path on disk is
// compared with the real asset folder.
TString ResolveFlashMoviePath(const TString& movieName) {
    namespace fs = std::filesystem;
    const std::string name = movieName.CStr();
    if (name.empty() || name.find('\\') != std::string::npos || name.find(':') != std::string::npos) return {};
    const fs::path relative(name);
    if (relative.is_absolute()) return {};
    // Whole path components are compared, so "a..b" passes while "x/../y" is refused.
    for (const fs::path& part : relative) {
        if (part == "..") return {};
    }
    std::error_code error;
    // The folder is looked up from the current working directory and must exist.
    const fs::path root = fs::canonical("assets", error);
    if (error) return {};
    // Links inside the tree must not lead out of it either.
    const fs::path movie = fs::canonical(root / relative, error);
    if (error || !fs::is_regular_file(movie, error)) return {};
    // The comparison goes by component: for the root /g/assets, the file /g/assets2/m stops at
    // "assets" and is refused, though a plain text prefix would match.
    const auto [rootEnd, movieAt] = std::mismatch(root.begin(), root.end(), movie.begin(), movie.end());
    if (rootEnd != root.end()) return {};
    return TString(movie.string().c_str());
}

TString BuildFlashVars(const TStringTable* table) {
    if (!table) return {};
    std::map<TString, TString> strings;
    table->GetFlashStrings(strings);
    TString vars;
    for (const auto& [label, text] : strings) {
        if (vars.IsNotEmpty()) vars += "&";
        // The label FLASH_TITLE with the text Play gives "TITLE=Play". Only the value is escaped;
        // the label goes in as it is.
        const bool prefixed = std::strncmp(label.CStr(), "FLASH_", 6) == 0;
        vars += (prefixed ? label.Substring(6) : label) + "=" + UrlEscape(text);
    }
    return vars;
}

TFlashHost::TFlashHost(const TString& movieName, TFlashPlayerFactory factory)
    : mMovieName(movieName), mFactory(factory) {
    // Taken at construction, not in Start, so Stop brings back the cursor state from when the host
    // was made.
    if (TPlatform* platform = GetPlatform()) mSavedCursorVisible = platform->GetData()->cursorVisible;
}

TFlashHost::~TFlashHost() { Stop(); }

bool TFlashHost::Start(bool loop, bool passFlashVars, bool interactive) {
    if (mPlayer || DxBroken()) return false;
    std::unique_ptr<TFlashPlayer> player = mFactory ? mFactory() : nullptr;
    if (!player) return false;
    // The setting can raise the requirement but not lower it: with FlashVars, 8 gives 8 and 5
    // still gives 6.
    int required = passFlashVars ? 6 : 4;
    required = std::max(required, std::atoi(GetSetting("flashmajorversion").CStr()));
    if (player->GetMajorVersion() < required) return false;
    const TString path = ResolveFlashMoviePath(mMovieName);
    if (path.IsEmpty()) return false;
    if (passFlashVars) {
        TPlatform* platform = GetPlatform();
        if (!player->SetFlashVars(BuildFlashVars(platform ? platform->GetStringTable() : nullptr))) return false;
    }
    if (!player->Play(path, loop)) return false;
    // Every refusal returns before this point, so a failed start drops the local player and leaves
    // nothing to undo.
    mPlayer = std::move(player);
    if (TPlatform* platform = GetPlatform()) {
        platform->SetCursorVisible(false);
        platform->SetDialogBoxMode(true);
    }
    return true;
}

void TFlashHost::Stop() {
    // Without this test, the destructor's call after an earlier Stop would set the cursor and
    // dialog mode again.
    if (!mPlayer) return;
    mPlayer->Stop();
    mPlayer.reset();
    if (TPlatform* platform = GetPlatform()) {
        platform->SetDialogBoxMode(false);
        platform->SetCursorVisible(mSavedCursorVisible);
    }
}

bool TFlashHost::IsPlaying() { return mPlayer && mPlayer->IsPlaying(); }

TString TFlashHost::GetVariable(const TString& name, const TString& defaultValue) {
    TString value;
    // An empty value also yields the default, so callers cannot tell it from a missing variable.
    if (!mPlayer || !mPlayer->GetVariable(name, value) || value.IsEmpty() || value == "undefined") return defaultValue;
    return value;
}

void TFlashHost::SetVariable(const TString& name, const TString& value) {
    if (mPlayer) mPlayer->SetVariable(name, value);
}

}  // namespace TS50
