/*
 * Decides whether a scene may add one more object or saved name. Room and Fits compare with the
 * kind's row in kSceneBounds and call Refuse on failure, which logs. SavedNames keeps its own
 * count of the player's stored names but reports through the scene's SceneBounds, so its refusals
 * follow the same one-line rule.
 */
#include "game/data/scenebounds.h"

#include <cstring>

#include "core/base/debuglog.h"
#include "core/prefs/prefsdb.h"

namespace Brassmoor {

using TS50::TString;

namespace {

// BoundOf indexes by the enum's value, so a misplaced row would give a kind another's bound.
constexpr bool SceneBoundsInKindOrder() {
    for (std::size_t i = 0; i < static_cast<std::size_t>(SceneAdd::kCount); ++i) {
        if (static_cast<std::size_t>(kSceneBounds[i].kind) != i) return false;
    }
    return sizeof(kSceneBounds) / sizeof(kSceneBounds[0]) == static_cast<std::size_t>(SceneAdd::kCount);
}
static_assert(SceneBoundsInKindOrder(), "one row per kind, in the order of SceneAdd");

}  // namespace

bool SceneBounds::Room(SceneAdd kind, std::size_t count) {
    // The count excludes the new entry: with a bound of 64, a count of 63 passes and 64 is
    // refused.
    if (count < MostAdded(kind)) return true;
    Refuse(kind);
    return false;
}

bool SceneBounds::Fits(SceneAdd kind, const TString& name) {
    if (static_cast<std::size_t>(name.ByteLength()) <= MostAdded(kind)) return true;
    Refuse(kind);
    return false;
}

void SceneBounds::Refuse(SceneAdd kind) {
    const std::size_t index = static_cast<std::size_t>(kind);
    if (mReported[index]) return;
    mReported[index] = true;
    const SceneBound& bound = BoundOf(kind);
    TS50::DebugOut(
        TString::Format("%s: more than %d %s; %s", mWhere, static_cast<int>(bound.most), bound.noun, bound.refusal));
}

bool SavedNames::Room(SceneBounds& bounds, TS50::TPrefsDB& prefs, const TString& key) {
    constexpr int kUser = TS50::TPrefsDB::kCurrentUser;
    // A stored value is never empty: a name that answers one is saved already.
    if (prefs.GetString(key, TString(), kUser).IsNotEmpty()) return true;
    // The prefix is free: a 260-byte key with a 10-byte prefix measures 250 and passes 256.
    if (key.ByteLength() - mPrefix.ByteLength() > static_cast<std::int32_t>(MostAdded(SceneAdd::kSavedNameBytes))) {
        bounds.Refuse(SceneAdd::kSavedNameBytes);
        return false;
    }
    if (mCount < 0) {
        mCount = 0;
        const std::size_t length = static_cast<std::size_t>(mPrefix.ByteLength());
        for (const auto& value : prefs.GetValues(kUser)) {
            if (std::strncmp(value.first.CStr(), mPrefix.CStr(), length) == 0) ++mCount;
        }
    }
    if (!bounds.Room(mKind, static_cast<std::size_t>(mCount))) return false;
    // Counted before the caller stores the value, so later new names see it without another scan.
    ++mCount;
    return true;
}

TString SceneLabel(const TString& dir) {
    constexpr const char* kLevels = "levels/";
    const std::size_t length = std::strlen(kLevels);
    if (std::strncmp(dir.CStr(), kLevels, length) == 0 && dir.CStr()[length] != 0) {
        return TString("Scene ") + dir.Substring(static_cast<std::int32_t>(length));
    }
    return dir;
}

}  // namespace Brassmoor
