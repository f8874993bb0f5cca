#include "game/scene/world/sky.h"

#include <climits>
#include <cmath>

#include "core/base/debuglog.h"
#include "core/prefs/prefsdb.h"
#include "core/render/texture.h"

namespace Brassmoor {

using TS50::TPrefsDB;
using TS50::TString;

namespace {

constexpr float kLowX = -511.0f;
constexpr float kHighX = 1535.0f;

// A position as a saved whole number: truncated toward zero, held to the int range.
int SavedPixel(float v) {
    if (!(v > static_cast<float>(INT_MIN))) return INT_MIN;
    if (!(v < static_cast<float>(INT_MAX))) return INT_MAX;
    return static_cast<int>(v);
}

}  // namespace

Sky::Sky(TPrefsDB& prefs) : mPrefs(prefs) {
    y = static_cast<float>(prefs.GetInt("SkyPosY", -192, TPrefsDB::kCurrentUser));
    const int savedX = prefs.GetInt("SkyPosX", 512, TPrefsDB::kCurrentUser);
    // The picture repeats every width, so whole widths can be taken off without a visible change. A position
    // farther out than a scene change can leave it is a corrupt value.
    double wrapped = savedX;
    if (wrapped <= kLowX) {
        wrapped += (std::floor((kLowX - wrapped) / kWidth) + 1.0) * kWidth;
    } else if (wrapped >= kHighX) {
        wrapped -= (std::floor((wrapped - kHighX) / kWidth) + 1.0) * kWidth;
    }
    x = static_cast<float>(wrapped);
    if (savedX <= kLowX - kWidth || savedX >= kHighX + kWidth) {
        TS50::DebugOut(TString::Format("Sky: saved \"SkyPosX\" %d is out of range; the sky starts at %d", savedX,
                                       static_cast<int>(x)));
    }
}

void Sky::AskPicture() {
    if (!picture) picture = TS50::TTexture::Get(kPicture);
}

void Sky::Draw() {
    if (!picture) return;
    const float drawX = x + slideX;
    const float drawY = y + slideY;
    picture->DrawSprite(drawX, drawY, 1.0f, 1.0f, 0.0f, 0);
    if (drawX < 511.9f) {
        picture->DrawSprite(drawX + kWidth, drawY, 1.0f, 1.0f, 0.0f, 0);
    } else if (drawX > 512.1f) {
        picture->DrawSprite(drawX - kWidth, drawY, 1.0f, 1.0f, 0.0f, 0);
    }
}

void Sky::Scroll(TS50::TVec2 v) {
    mPrefs.SetInt("SkyPosY", SavedPixel(y + v.y * 0.5f + 0.5f), TPrefsDB::kCurrentUser, false);
    mPrefs.SetInt("SkyPosX", SavedPixel(x + v.x * 0.5f + 0.5f), TPrefsDB::kCurrentUser, false);
}

void Sky::Commit() {
    y += slideY;
    x = std::floor(x + slideX + 0.5f);
    if (x <= kLowX) {
        x += kWidth;
    } else if (x >= kHighX) {
        x -= kWidth;
    }
    // What Scroll saved lies up to a pixel nearer to zero than where a negative position ends; left standing, it
    // would move the sky by that pixel each time the window is made again.
    mPrefs.SetInt("SkyPosY", SavedPixel(std::floor(y + 0.5f)), TPrefsDB::kCurrentUser, false);
    mPrefs.SetInt("SkyPosX", SavedPixel(x), TPrefsDB::kCurrentUser, false);
    slideX = 0.0f;
    slideY = 0.0f;
}

}  // namespace Brassmoor
