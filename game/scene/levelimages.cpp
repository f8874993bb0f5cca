/*
 * Builds and runs the pictures, click sectors, ropes, animations and effects of one scene folder.
 * The constructor runs the folder's two Lua files, whose calls either make everything at once or
 * queue it in mDescribed for BuildStep to make over several calls. After that Update advances
 * fades, ropes and animations, DrawAll paints at the shared offset, and the mouse methods drive
 * buttons that hold pointers into mImages. The action methods change visibility and store it as
 * player flags, which PlaceImage reads back when a set is built.
 */
#include "game/scene/levelimages.h"

#include <algorithm>

#include "core/base/debuglog.h"
#include "core/file/file.h"
#include "core/prefs/prefsdb.h"
#include "core/render/drawspec.h"
#include "core/render/effect.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"
#include "core/render/texturedata.h"
#include "core/script/datafilescript.h"
#include "core/script/luabind.h"
#include "game/effects/fxsprite.h"
#include "game/player/playermanager.h"
#include "game/scene/scenename.h"

namespace Brassmoor {

using TS50::TString;
using TS50::TTexture;
using TS50::TVec2;

namespace {

constexpr float kFadeStep = 0.05f;
constexpr std::uint32_t kSectorAlphaAbove = 128;
constexpr std::uint32_t kHitAlphaAbove = 32;
// A surface texture loads inside its first lock on the main thread, so a lock that keeps failing never will
// succeed: the picture is missing or has no readable pixels.
constexpr int kLockTries = 3;

// The flags are the current player's, kept by the player manager; without one (tools, some tests) reads answer
// the default and writes are dropped. Writes are not committed here: the game window commits on its schedule.
int GetPlayerFlag(const TString& key, int defaultValue) {
    TS50::TPrefsDB* prefs = gPlayerManager ? gPlayerManager->prefs.get() : nullptr;
    return prefs ? prefs->GetInt(key, defaultValue, TS50::TPrefsDB::kCurrentUser) : defaultValue;
}

void SetPlayerFlag(const TString& key, int value) {
    if (TS50::TPrefsDB* prefs = gPlayerManager ? gPlayerManager->prefs.get() : nullptr)
        prefs->SetInt(key, value, TS50::TPrefsDB::kCurrentUser, false);
}

// A read-only view of a texture's pixels for the scope's life.
class PixelLock {
public:
    // May still end unlocked after the last try, so callers must ask Locked() before they call
    // Alpha, which has no check of its own.
    explicit PixelLock(TTexture& texture) : mTexture(texture) {
        for (int i = 0; i < kLockTries && !mLocked; ++i) mLocked = texture.Lock(&mPixels, &mPitch, 1);
    }
    ~PixelLock() {
        if (mLocked) mTexture.Unlock();
    }
    PixelLock(const PixelLock&) = delete;
    PixelLock& operator=(const PixelLock&) = delete;

    bool Locked() const { return mLocked; }
    // The pitch counts 32-bit pixels, not bytes, and may exceed the width, so rows must be stepped
    // by it. Alpha is the top byte: 0x80FF0000 gives 128.
    std::uint32_t Alpha(std::uint32_t column, std::uint32_t row) const {
        return mPixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(mPitch) + column] >> 24;
    }

private:
    TTexture& mTexture;
    std::uint32_t* mPixels = nullptr;
    std::int32_t mPitch = 0;
    bool mLocked = false;
};

TString EffectScript(const TString& name) { return TString("fx/") + name + ".lua"; }

// Names beginning with "_" are click sectors, not pictures.
bool IsSectorName(const TString& name) { return name.CStr()[0] == '_'; }

constexpr std::int32_t kFxLayer = 1;
// A flower starts once the scene offset is within 10 pixels of rest.
constexpr float kRestDistanceSquared = 100.0f;
// A bound effect's layer counts as shown from this alpha on.
constexpr float kShownAlpha = 0.9f;

}  // namespace

void LevelImages::Image::SetShown(bool shown) {
    visible = shown;
    alpha = shown ? 1.0f : 0.0f;
}

// mBounds takes its label from mDir, so mDir must be declared before it in the class.
LevelImages::LevelImages(const TString& dir, Build build)
    : mDir(dir.EndsWith("/") ? dir.Substring(0, dir.ByteLength() - 1) : dir), mBounds(SceneLabel(mDir)) {
    mAssets.SetAutoLoad(true);
    mAssets.SetNamesFromData(true);
    {
        TS50::TDataFileScript script;
        TS50::TLuaBindings bindings;
        // The Lua files call the same four names in both modes. A whole build makes each thing
        // during the call; otherwise the call only queues it, and BuildStep must be called until
        // it returns true.
        if (build == Build::kWhole) {
            bindings.Bind(script, "addImage", this, &LevelImages::addImage);
            bindings.Bind(script, "addFx", this, &LevelImages::actionFxAdd);
            bindings.Bind(script, "addFlower", this, &LevelImages::actionFlowerAdd);
            bindings.Bind(script, "addAnimationFx", this, &LevelImages::actionAnimationFxAdd);
        } else {
            bindings.Bind(script, "addImage", this, &LevelImages::DescribeImage);
            bindings.Bind(script, "addFx", this, &LevelImages::DescribeFx);
            bindings.Bind(script, "addFlower", this, &LevelImages::DescribeFlower);
            bindings.Bind(script, "addAnimationFx", this, &LevelImages::DescribeAnimationFx);
        }
        const TString description = mDir + "/images.lua";
        if (!TS50::FileExists(description)) {
            TS50::DebugOut(TString::Format("LevelImages: %s is missing; the set has no pictures", description));
        }
        script.RunFile(description);
        script.RunFile(mDir + "/fx.lua");
    }
    clock = TS50::MakeClock();
    clock->Start();
}

LevelImages::~LevelImages() = default;

// Makes the next share of the queue and returns true when all is made, or at once when nothing is
// queued. stepPixels must not be 0 and should stay the same between calls, since due is worked out
// afresh from the step count. With a total weight of 2500 and steps of 1000, due runs 0, 1000,
// 2000, 3000 and the fourth call returns true.
bool LevelImages::BuildStep(std::uint64_t stepPixels) {
    if (mDescribed.empty()) return true;
    ++mBuildSteps;
    const std::uint64_t due = (mBuildSteps - 1) * stepPixels;
    // An effect runs a script of its own: it is made only when due, so that a step's work stays bounded.
    const auto ready = [](const Described& entry) {
        return !entry.effect && (!entry.picture || entry.picture->GetLoadState() != TS50::kAssetNotLoaded);
    };
    // Stops at the first entry that is neither due nor ready, so entries are made in the order
    // described and the draw order follows the scene files. By the last step due has reached the
    // total, so nothing is left over.
    while (mNextDescribed < mDescribed.size() &&
           (mDescribed[mNextDescribed].weightThrough <= due || ready(mDescribed[mNextDescribed])))
        mDescribed[mNextDescribed++].make();
    const std::uint64_t total = mDescribed.back().weightThrough;
    // The number of steps depends on the weights alone: pictures that load early are placed early
    // but do not end the build sooner.
    if (mBuildSteps < 1 + (total + stepPixels - 1) / stepPixels) return false;
    mDescribed.clear();
    mNextDescribed = 0;
    return true;
}

// Each entry stores the running total up to and including itself. Pictures of 100 by 50 and 200 by
// 100 at the head of the queue give 5000 and 25000; an effect, or a picture whose size cannot be
// probed, adds a fixed weight instead.
void LevelImages::Describe(std::function<void()> make, std::shared_ptr<TTexture> picture, bool effect) {
    std::uint64_t weight = effect ? kEffectPixels : kUnknownPixels;
    std::uint32_t width = 0, height = 0;
    if (picture && TS50::ProbeTextureSize(picture->GetName(), &width, &height)) weight = std::uint64_t{width} * height;
    const std::uint64_t before = mDescribed.empty() ? 0 : mDescribed.back().weightThrough;
    mDescribed.push_back({std::move(make), std::move(picture), effect, before + weight});
}

void LevelImages::DescribeImage(const TString& name, int x, int y, bool visible) {
    if (!RoomForPicture()) return;
    // The loader starts on the picture now; a sector's picture, which the set does not keep, is held until its mask
    // is made.
    std::shared_ptr<TTexture> picture = IsSectorName(name) ? SectorPicture(name) : GetPicture(name);
    Describe([this, name, x, y, visible, picture] { PlaceImage(name, x, y, visible, picture); }, picture, false);
}

void LevelImages::DescribeFx(const TString& name, float x, float y) {
    if (!RoomToDescribeEffect()) return;
    Describe([this, name, x, y] { actionFxAdd(name, x, y); }, nullptr, true);
}

void LevelImages::DescribeFlower(const TString& name, int x, int y) {
    if (!RoomToDescribeEffect()) return;
    Describe([this, name, x, y] { actionFlowerAdd(name, x, y); }, nullptr, true);
}

void LevelImages::DescribeAnimationFx(const TString& effect, const TString& animation, const TString& layer) {
    if (!RoomToDescribeEffect()) return;
    Describe([this, effect, animation, layer] { actionAnimationFxAdd(effect, animation, layer); }, nullptr, true);
}

// In "levels/hall" the picture "door" gives "levels/hall_door" and the sector "_door" gives
// "levels/hall__door". ForLevel and logicImageVisibleLevel build the same form themselves for
// other folders, so the three must change together.
TString LevelImages::PrefKey(const TString& name) const { return mDir + "_" + name; }

void LevelImages::addImage(const TString& name, int x, int y, bool visible) {
    if (!RoomForPicture()) return;
    PlaceImage(name, x, y, visible, IsSectorName(name) ? SectorPicture(name) : GetPicture(name));
}

// The player's stored flag wins over the scene file's visible, which serves only when no flag is
// stored. In a stepped build the flag is read when the picture is placed, not when it was
// described.
void LevelImages::PlaceImage(const TString& name, int x, int y, bool visible, std::shared_ptr<TTexture> picture) {
    visible = GetPlayerFlag(PrefKey(name), visible ? 1 : 0) != 0;
    if (IsSectorName(name)) {
        MakeSector(name, x, y, visible, picture);
        return;
    }
    Image image;
    image.texture = std::move(picture);
    const float width = image.texture ? static_cast<float>(image.texture->GetWidth()) : 0.0f;
    const float height = image.texture ? static_cast<float>(image.texture->GetHeight()) : 0.0f;
    // The scene file gives the top left corner, but pos is the centre, from which hit tests
    // measure: x 100 with a width of 50 gives 125. Without a texture pos stays at the corner.
    image.pos = TVec2(static_cast<float>(x) + width / 2.0f, static_cast<float>(y) + height / 2.0f);
    image.SetShown(visible);
    mImages[name] = std::move(image);
    // A name added again replaces its picture but is drawn twice. Update and DrawImages do not
    // check their lookup, so a name listed here must stay in mImages.
    mDrawOrder.push_back(name);
}

std::shared_ptr<TTexture> LevelImages::SectorPicture(const TString& name) const {
    return TTexture::Get(mDir + "/" + name + "?slow", TS50::TAssetNameSource::kData);
}

// Copies the picture's alpha into a mask of one byte per pixel, row by row, so hit tests need
// neither the texture nor a lock. With no picture the sector has no area; when the lock fails it
// keeps its area but has an empty mask. IsPointInSector answers false either way.
void LevelImages::MakeSector(const TString& name, int x, int y, bool enabled,
                             const std::shared_ptr<TTexture>& picture) {
    Sector sector;
    sector.x0 = x;
    sector.y0 = y;
    sector.x1 = x;
    sector.y1 = y;
    sector.enabled = enabled;
    bool readable = false;
    if (picture) {
        const std::uint32_t width = picture->GetWidth();
        const std::uint32_t height = picture->GetHeight();
        sector.x1 = x + static_cast<int>(width);
        sector.y1 = y + static_cast<int>(height);
        PixelLock pixels(*picture);
        if (pixels.Locked()) {
            readable = true;
            sector.mask.resize(static_cast<std::size_t>(width) * height);
            for (std::uint32_t row = 0; row < height; ++row) {
                for (std::uint32_t column = 0; column < width; ++column) {
                    sector.mask[static_cast<std::size_t>(row) * width + column] =
                        pixels.Alpha(column, row) > kSectorAlphaAbove ? 1 : 0;
                }
            }
        }
    }
    if (!readable) {
        TS50::DebugOut(TString::Format(
            "LevelImages: the picture of sector \"%s\" in %s cannot be read; the sector answers no hits", name, mDir));
    }
    mSectors[name] = std::move(sector);
}

LevelImages::Image* LevelImages::LookupImage(const TString& name) {
    auto found = mImages.find(name);
    return found == mImages.end() ? nullptr : &found->second;
}

// LookupImage is the silent variant; this one logs a missing name. Buttons keep the returned
// pointer, so an entry must not move or go away while a button uses it.
LevelImages::Image* LevelImages::FindImage(const TString& name) {
    Image* image = LookupImage(name);
    if (!image) TS50::DebugOut(TString::Format("LevelImages: Image not found: \"%s\"", name));
    return image;
}

const LevelImages::Sector* LevelImages::FindSector(const TString& name) const {
    auto found = mSectors.find(name);
    return found == mSectors.end() ? nullptr : &found->second;
}

void LevelImages::ListImagesByFirstChar(std::vector<TString>& names, char letter) const {
    for (const auto& entry : mImages) {
        if (entry.first.CStr()[0] == letter) names.push_back(entry.first);
    }
}

void LevelImages::ListImageNames(std::vector<TString>& names) const {
    for (const auto& entry : mImages) names.push_back(entry.first);
}

void LevelImages::ListSectorNames(std::vector<TString>& names) const {
    for (const auto& entry : mSectors) names.push_back(entry.first);
}

// dx and dy are measured from the picture's centre. The point or one of its four diagonal
// neighbours must be opaque enough, so a thin line can be hit one pixel off. With a width of 50,
// dx may run from -24 to 24, which is columns 1 to 49; a neighbour can then fall on column 50,
// hence the range check in opaque.
bool HitTestTextureAlpha(int dx, int dy, TTexture& texture) {
    const std::uint32_t width = texture.GetWidth();
    const std::uint32_t height = texture.GetHeight();
    const float halfWidth = static_cast<float>(width) / 2.0f;
    const float halfHeight = static_cast<float>(height) / 2.0f;
    const float fx = static_cast<float>(dx), fy = static_cast<float>(dy);
    if (!(-halfWidth < fx && fx < halfWidth && -halfHeight < fy && fy < halfHeight)) return false;
    const int px = dx + static_cast<int>(width / 2);
    const int py = dy + static_cast<int>(height / 2);

    PixelLock pixels(texture);
    if (!pixels.Locked()) return false;
    const auto opaque = [&](int column, int row) {
        if (column < 0 || row < 0 || column >= static_cast<int>(width) || row >= static_cast<int>(height)) {
            return false;
        }
        return pixels.Alpha(static_cast<std::uint32_t>(column), static_cast<std::uint32_t>(row)) > kHitAlphaAbove;
    };
    return opaque(px, py) || opaque(px - 1, py - 1) || opaque(px + 1, py - 1) || opaque(px + 1, py + 1) ||
           opaque(px - 1, py + 1);
}

bool LevelImages::HitTestImage(const TString& name, int x, int y, bool visibleOnly) {
    const Image* image = LookupImage(name);
    if (!image || !image->texture || (visibleOnly && !image->visible)) return false;
    const int dx = x - static_cast<int>(image->pos.x);
    const int dy = y - static_cast<int>(image->pos.y);
    return HitTestTextureAlpha(dx, dy, *image->texture);
}

bool LevelImages::IsPointInSector(int x, int y, const TString& name) const {
    const Sector* sector = FindSector(name);
    if (!sector || !sector->enabled) return false;
    // Strict on all sides, so the differences below are positive. With the corner at (10, 20) and
    // a width of 30, the point (12, 21) reads index 30 * 1 + 2 = 32.
    if (!(sector->x0 < x && x < sector->x1 && sector->y0 < y && y < sector->y1)) return false;
    const std::size_t index = static_cast<std::size_t>(sector->x1 - sector->x0) * (y - sector->y0) + (x - sector->x0);
    return index < sector->mask.size() && sector->mask[index] == 1;
}

void LevelImages::LoadPicturesNow() {
    for (auto& [name, image] : mImages) {
        if (image.texture && image.texture->GetLoadState() == TS50::kAssetNotLoaded) image.texture->LoadNow();
    }
}

std::shared_ptr<TTexture> LevelImages::GetPicture(const TString& name) {
    return mAssets.Get<TTexture>(mDir + "/" + name, TS50::kTextureLookup);
}

void LevelImages::Update() {
    if (ropes) ropes->Step();
    AdvanceAnimations();
    // A name added twice fades twice per step.
    for (const TString& name : mDrawOrder) {
        Image& image = mImages.find(name)->second;
        if (image.visible) {
            image.alpha = image.alpha < 1.0f ? image.alpha + kFadeStep : 1.0f;
        } else {
            image.alpha = image.alpha > 0.0f ? image.alpha - kFadeStep : 0.0f;
        }
    }
}

void LevelImages::DrawImages() {
    for (const TString& name : mDrawOrder) {
        const Image& image = mImages.find(name)->second;
        // A hidden picture is still drawn until its fade has run down to 0.
        if (!image.texture || !(image.visible || image.alpha > 0.0f)) continue;
        image.texture->DrawSprite(image.pos.x + offset.x, image.pos.y + offset.y, image.alpha, 1.0f, 0.0f, 0);
    }
}

void LevelImages::DrawImageList(const std::vector<TString>& names) {
    for (const TString& name : names) {
        const Image* image = LookupImage(name);
        if (!image || !image->texture) continue;
        image->texture->DrawSprite(image->pos.x + offset.x, image->pos.y + offset.y, 1.0f, 1.0f, 0.0f, 0);
    }
}

void LevelImages::Show(Image* image) {
    if (image) image->SetShown(true);
}

void LevelImages::Hide(Image* image) {
    if (image) image->SetShown(false);
}

void LevelImages::ShowHover(Button& button) {
    button.state = Button::kHover;
    // Hidden before the Show below, because a button without a hover picture shows its normal one
    // there.
    Hide(button.normal);
    Hide(button.pressed);
    Show(button.hover ? button.hover : button.normal);
}

void LevelImages::ShowNormal(Button& button) {
    button.state = Button::kNormal;
    Show(button.normal);
    Hide(button.pressed);
    Hide(button.hover);
}

// A button can lack some of its pictures: FindImage logs the gap, and Show and Hide accept null.
// The mouse is tested against the normal picture, or against the "_click" one when there is no
// normal. The callback is held as a plain pointer and must outlive its use here.
void LevelImages::AddButton(const TString& name, ButtonCallback* callback) {
    Button button;
    button.name = name;
    button.normal = FindImage(name);
    button.hover = FindImage(name + "_hover");
    button.pressed = FindImage(name + "_click");
    button.hitName = button.normal ? name : name + "_click";
    button.callback = callback;
    ShowNormal(button);
    mButtons.push_back(std::move(button));
}

// Affects every button of that name. The mouse methods skip disabled buttons before they reach
// ShowNormal, which would bring the picture back.
void LevelImages::DisableButton(const TString& name) {
    for (Button& button : mButtons) {
        if (button.name != name) continue;
        button.enabled = false;
        Hide(button.normal);
        Hide(button.pressed);
        Hide(button.hover);
    }
}

void LevelImages::MouseMove(int x, int y) {
    if (ropes) ropes->MouseMove(TVec2(static_cast<float>(x), static_cast<float>(y)));
    for (Button& button : mButtons) {
        if (!button.enabled) continue;
        // The tested picture is hidden while the hover or pressed one shows, so the test must
        // ignore visibility; otherwise a hovered button would drop back to normal at the next
        // move.
        if (!HitTestImage(button.hitName, x, y, false)) {
            ShowNormal(button);
        } else if (button.state != Button::kPressed) {
            // A pressed button keeps its look while the pointer stays on it. Once the pointer
            // leaves, it turns normal, and coming back shows hover.
            ShowHover(button);
        }
    }
}

void LevelImages::MouseDown(int x, int y) {
    for (Button& button : mButtons) {
        if (!button.enabled) continue;
        if (!HitTestImage(button.hitName, x, y, false)) {
            ShowNormal(button);
            continue;
        }
        button.state = Button::kPressed;
        Show(button.pressed);
        Hide(button.hover);
        Hide(button.normal);
    }
}

void LevelImages::MouseUp(int x, int y) {
    // By index over the buttons there were: a callback may add buttons, which moves the vector.
    const std::size_t count = mButtons.size();
    for (std::size_t i = 0; i < count; ++i) {
        Button& button = mButtons[i];
        if (!button.enabled) continue;
        if (!HitTestImage(button.hitName, x, y, false)) {
            ShowNormal(button);
            continue;
        }
        // Done before the callback, so that a callback which disables its button has the last word
        // on what is shown.
        ShowHover(button);
        if (ButtonCallback* callback = button.callback) callback->OnButton(button.name);
    }
}

// Changes only the target state and leaves Update to fade the picture; actionImageShowFast sets
// the alpha too. Both store the player flag, but not for a name that has no picture here.
void LevelImages::actionImageShow(const TString& name, bool visible) {
    Image* image = FindImage(name);
    if (!image) return;
    image->visible = visible;
    SetPlayerFlag(PrefKey(name), visible ? 1 : 0);
}

void LevelImages::actionImageShowFast(const TString& name, bool visible) {
    Image* image = FindImage(name);
    if (!image) return;
    image->SetShown(visible);
    SetPlayerFlag(PrefKey(name), visible ? 1 : 0);
}

// For this set's own folder the command runs at once and stores the flag itself. For another
// folder only the player flag is written, to be read when that scene's set places its pictures.
// The write is dropped when there are no prefs or mSavedFlags has no room.
void LevelImages::ForLevel(const TString& level, const TString& name, bool flag, LevelCommand command) {
    const TString dir = LevelFolder(level);
    if (dir == mDir) {
        (this->*command)(name, flag);
        return;
    }
    const TString key = dir + "_" + name;
    TS50::TPrefsDB* prefs = gPlayerManager ? gPlayerManager->prefs.get() : nullptr;
    if (prefs && mSavedFlags.Room(mBounds, *prefs, key)) SetPlayerFlag(key, flag ? 1 : 0);
}

void LevelImages::actionImageShowLevel(const TString& level, const TString& name, bool visible) {
    ForLevel(level, name, visible, &LevelImages::actionImageShow);
}

void LevelImages::actionSectorEnable(const TString& name, bool enabled) {
    auto found = mSectors.find(name);
    if (found == mSectors.end()) return;
    found->second.enabled = enabled;
    SetPlayerFlag(PrefKey(name), enabled ? 1 : 0);
}

void LevelImages::actionSectorEnableLevel(const TString& level, const TString& name, bool enabled) {
    ForLevel(level, name, enabled, &LevelImages::actionSectorEnable);
}

// Answers the target state, so it is already false while the picture is still fading out.
bool LevelImages::logicImageVisible(const TString& name) {
    const Image* image = FindImage(name);
    return image && image->visible;
}

bool LevelImages::logicImageVisibleLevel(const TString& level, const TString& name) {
    const TString dir = LevelFolder(level);
    if (dir == mDir) return logicImageVisible(name);
    // With no flag stored the picture counts as visible, even if the other level's scene file
    // places it hidden, because that file is not read here.
    return GetPlayerFlag(dir + "_" + name, 1) != 0;
}

// Made on first use, so in a scene without ropes the pointer stays null and Update, MouseMove and
// DrawAll have to test it.
RopeWorld& LevelImages::Ropes() {
    if (!ropes) ropes = std::make_unique<RopeWorld>(mBounds.GetWhere());
    return *ropes;
}

void LevelImages::actionRopeAdd(float x1, float y1, float x2, float y2) {
    Ropes().AddRope(TVec2(x1, y1), TVec2(x2, y2));
}

void LevelImages::actionRopeVerticalAdd(float x, float y, float length) {
    Ropes().AddVerticalRope(length, TVec2(x, y));
}

LevelImages::Fx LevelImages::NewFx(const TString& name) {
    Fx fx;
    fx.script = EffectScript(name);
    fx.sprite = CreateFxSprite(kFxLayer, fx.script);
    return fx;
}

// Counts the effects held now, so deleting one makes room again, while the counts of described
// effects and pictures only grow.
bool LevelImages::RoomForEffect() { return mBounds.Room(SceneAdd::kEffects, mEffects.size()); }

bool LevelImages::RoomToDescribeEffect() {
    // Counted as the files are read: the entries are made later, a few a step, and each described one costs a share
    // of a step even once the set is full.
    if (!mBounds.Room(SceneAdd::kEffects, mDescribedEffects)) return false;
    ++mDescribedEffects;
    return true;
}

bool LevelImages::RoomForPicture() {
    if (!mBounds.Room(SceneAdd::kPictures, mPicturesDescribed)) return false;
    ++mPicturesDescribed;
    return true;
}

void LevelImages::actionFxAdd(const TString& name, float x, float y) {
    if (!RoomForEffect()) return;
    Fx fx = NewFx(name);
    fx.pos = TVec2(x, y);
    fx.active = true;
    fx.name = name;
    mEffects.push_back(std::move(fx));
}

// A flower starts neither active nor named: DrawFx activates it once the scene is at rest, and
// actionFxDel cannot find it by the name given here.
void LevelImages::actionFlowerAdd(const TString& name, int x, int y) {
    if (!RoomForEffect()) return;
    Fx fx = NewFx(name);
    fx.pos = TVec2(static_cast<float>(x), static_cast<float>(y));
    fx.waiting = true;
    mEffects.push_back(std::move(fx));
}

void LevelImages::actionAnimationFxAdd(const TString& effect, const TString& animation, const TString& layer) {
    if (!RoomForEffect()) return;
    Fx fx = NewFx(effect);
    fx.active = true;
    fx.name = effect;
    fx.bound = true;
    fx.animation = animation;
    fx.layer = layer;
    // -1 means not looked up yet. The animation may be added after its effect, so PlaceOnLayer
    // finds the layer when drawing.
    fx.layerIndex = -1;
    mEffects.push_back(std::move(fx));
}

// Deletes only the first effect of that name; one added twice needs two calls.
void LevelImages::actionFxDel(const TString& name) {
    auto found = std::find_if(mEffects.begin(), mEffects.end(), [&](const Fx& fx) { return fx.name == name; });
    if (found != mEffects.end()) mEffects.erase(found);
}

bool LevelImages::ReleaseLastEffect() {
    if (mEffects.empty()) return false;
    mEffects.pop_back();
    return true;
}

// A layer once found is kept by index; a missing one is looked up again at each draw but logged
// only once. False tells DrawFx to skip the effect this time.
bool LevelImages::PlaceOnLayer(Fx& fx, const AniAnimation& animation) {
    if (fx.layerIndex == -1) fx.layerIndex = animation.FindLayer(fx.layer);
    if (fx.layerIndex == -1) {
        if (!fx.reportedMissingLayer) {
            TS50::DebugOut(TString::Format(
                "LevelImages: effect \"%s\" in %s: animation \"%s\" has no layer \"%s\"; the effect is not drawn",
                fx.name, mDir, fx.animation, fx.layer));
            fx.reportedMissingLayer = true;
        }
        return false;
    }
    const TVec2 at = animation.LayerPosition(fx.layerIndex);
    // Compared as floats: a key alpha of 0.9 reads back as the float nearest 0.9.
    fx.sprite->SetActive(animation.LayerAlpha(fx.layerIndex) >= kShownAlpha ? 1.0 : 0.0);
    // The layer's place goes into the sprite's transform and only the scene offset into the
    // particle offset, whereas DrawFx puts both position and offset of an unbound effect into the
    // latter.
    fx.sprite->spec.transform.m[2] = TS50::TVec3(at.x, at.y, 1.0f);
    fx.sprite->particleOffset = TS50::TVec3(offset.x, offset.y, 1.0f);
    return true;
}

void LevelImages::DrawAll() {
    DrawImages();
    if (ropes) ropes->Draw(offset);
    DrawAnimations();
    DrawFx();
}

void LevelImages::DrawFx() {
    // Without a renderer nothing is painted, but flowers still start and bound effects are still
    // placed.
    const bool canDraw = TS50::GetRendererData() != nullptr;
    for (Fx& fx : mEffects) {
        if (!fx.active) {
            // An offset of (6, 8) has a squared length of 100 and starts the flower; (8, 8) gives
            // 128 and does not. The flower is first drawn at the next call.
            if (fx.waiting && offset.LengthSquared() <= kRestDistanceSquared) fx.active = true;
            continue;
        }
        // Looked up by name at each draw, since the animation may have been removed or replaced
        // meanwhile. While it is absent the effect is skipped, not deleted.
        const AniAnimation* animation = fx.bound ? FindAnimation(fx.animation) : nullptr;
        if (fx.bound && !animation) continue;
        if (animation && animation->playing) {
            if (!PlaceOnLayer(fx, *animation)) continue;
        } else {
            fx.sprite->particleOffset = TS50::TVec3(offset.x + fx.pos.x, offset.y + fx.pos.y, 1.0f);
        }
        if (canDraw) fx.sprite->Draw(TS50::TDrawSpec(TVec2(), 1.0f, 1.0f, 0), -1);
    }
}

// An animation already held under the name is destroyed, so pointers to it must not be used
// afterwards.
AniAnimation* LevelImages::LoadAnimation(const TString& name) {
    std::unique_ptr<AniAnimation>& slot = mAnimations[name];
    slot = std::make_unique<AniAnimation>(mDir + "/" + name + ".ani");
    // Every picture it shows is asked for now and held by the set, so that none is waited for when its key comes up
    // (a scene's animations are made when its slide starts, long before their later keys are drawn).
    for (const AniLayer& layer : slot->layers)
        for (const auto& key : layer.imageKeys)
            if (key.second != TString("none")) GetPicture(key.second);
    return slot.get();
}

AniAnimation* LevelImages::FindAnimation(const TString& name) const {
    auto found = mAnimations.find(name);
    return found == mAnimations.end() ? nullptr : found->second.get();
}

void LevelImages::RemoveAnimation(const TString& name) { mAnimations.erase(name); }

void LevelImages::actionAnimationAdd(const TString& name) {
    // An animation that is already there keeps its time and is not restarted.
    if (FindAnimation(name) || !mBounds.Room(SceneAdd::kAnimations, mAnimations.size())) return;
    AniAnimation* animation = LoadAnimation(name);
    animation->time = 0;
    animation->playing = true;
}

void LevelImages::actionAnimationDel(const TString& name) { RemoveAnimation(name); }

void LevelImages::actionAnimationSetTime(const TString& name, int ms) {
    if (AniAnimation* animation = FindAnimation(name)) {
        animation->time = ms;
        animation->playing = true;
    }
}

void LevelImages::actionAnimationSetBack(const TString& name, bool back) {
    if (AniAnimation* animation = FindAnimation(name)) animation->backwards = back;
}

void LevelImages::AdvanceAnimations() {
    // If the last reading was 2147483640 and the clock now gives -2147483640, the difference below
    // comes out as 16 ms, not as a huge step back.
    const int now = clock->GetTime();
    // The clock's reading wraps after 24.8 days: the difference is taken modulo 2^32.
    const auto elapsedMs =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(mLastClockMs));
    // Stored at every call, so time that passes while an animation is not playing is not added
    // when it starts.
    mLastClockMs = now;
    for (auto& entry : mAnimations) {
        AniAnimation& animation = *entry.second;
        if (animation.playing) animation.AdvanceTime(animation.backwards ? -std::int64_t{elapsedMs} : elapsedMs);
        // Played backwards, an animation is held at 0 instead of going below it.
        if (animation.backwards && animation.time <= 0) animation.time = 0;
    }
}

// Puts every animation back to time 0 but leaves its playing state and direction as they were.
void LevelImages::ResetAnimations() {
    clock->Reset();
    clock->Start();
    // The clock reads 0 again; an older reading would count as time run backwards at the next advance.
    mLastClockMs = 0;
    for (auto& entry : mAnimations) entry.second->time = 0;
}

void LevelImages::DrawAnimations() {
    // Nothing draws before the renderer is set up.
    if (!TS50::GetRendererData()) return;
    for (auto& entry : mAnimations) {
        if (entry.second->playing) entry.second->Draw(*this);
    }
    // Sets the normal blend mode again, so that the effects drawn next do not depend on what the
    // last animation left set.
    if (std::shared_ptr<TS50::T2dEffect> effect = TS50::TRenderer::Instance()->Get2dEffect()) {
        effect->SetBlendMode(TS50::kBlendNormal);
    }
}

}  // namespace Brassmoor
