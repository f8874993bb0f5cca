#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/asset/assetmanager.h"
#include "core/base/clock.h"
#include "core/base/tstring.h"
#include "core/base/vec.h"
#include "game/data/scenebounds.h"
#include "game/scene/ani/anianimation.h"
#include "game/scene/world/ropeworld.h"

namespace TS50 {
class TTexture;
}

namespace Brassmoor {

class TFxSprite;

// The picture set of one scene, minigame or frame folder under "levels/": its pictures, its invisible click
// sectors (names beginning with "_") and the effect entries of its description files. Built from the folder's
// "images.lua" and then "fx.lua", run in one data-file state (no standard library, a budget of instructions and
// memory) whose only functions are addImage (name, x, y, visible), addFx (name, x, y), addFlower (name, x, y)
// and addAnimationFx (effect, animation, layer).
//
// Coordinates are those of the 1024 x 768 game area; a picture's position is its centre. The owner writes offset
// to slide the whole set when drawing; hit tests ignore it. Each picture's visibility and each sector's enabled
// flag is remembered per player under dir + "_" + name (1 or 0) and read when the picture is added.
//
// Not copyable; main thread only. The owner draws a set with DrawImages, the rope world's Draw (when the set has
// one), the animations and then the effects.
class LevelImages {
public:
    struct Image {
        std::shared_ptr<TS50::TTexture> texture;  // empty when the picture could not be had
        TS50::TVec2 pos;                          // centre
        bool visible = false;                     // where alpha is heading
        float alpha = 0.0f;

        // Shows or hides at once, without fading.
        void SetShown(bool shown);
    };

    struct Sector {
        int x0 = 0, y0 = 0;              // top-left corner
        int x1 = 0, y1 = 0;              // x0 + width, y0 + height
        std::vector<std::uint8_t> mask;  // 1 where the picture's alpha is above 128; row by row
        bool enabled = false;
    };

    // An effect entry of the description files or the scene logic: a plain effect at a point, a flower that
    // waits until the scene has come to rest, or an effect bound to an animation layer. Each holds an effect
    // sprite made from its script (one that cannot be loaded is logged there and shows nothing); the set keeps
    // the entries in order and draws them in that order over everything else of the set.
    struct Fx {
        TS50::TString script;  // "fx/" + name + ".lua"
        std::shared_ptr<TFxSprite> sprite;
        TS50::TVec2 pos;
        bool active = false;
        bool waiting = false;
        TS50::TString name;  // empty for flowers
        bool bound = false;
        TS50::TString animation;
        TS50::TString layer;
        int layerIndex = 0;  // -1 until a bound entry's layer has been looked up
        bool reportedMissingLayer = false;
    };

    // What a set calls when one of its buttons is released under the pointer. Minigames derive from it.
    class ButtonCallback {
    public:
        virtual ~ButtonCallback() = default;
        virtual void OnButton(TS50::TString name) = 0;
    };

    // A push button made of up to three pictures of the set: name (normal), name + "_hover" and name + "_click"
    // (pressed). The picture pointers stay valid for the set's life.
    struct Button {
        enum State { kNormal = 0, kHover = 1, kPressed = 2 };

        bool enabled = true;
        TS50::TString name;
        TS50::TString hitName;               // name when that picture exists, else name + "_click"
        ButtonCallback* callback = nullptr;  // not owned
        int state = kNormal;
        Image* normal = nullptr;
        Image* hover = nullptr;
        Image* pressed = nullptr;
    };

    // How a set is built: whole by the constructor, or in steps for an owner that builds one set while it draws
    // another. In steps the constructor runs the description files and asks the loader for every picture they name;
    // then each BuildStep makes entries in the order the files gave them, so the work is spread over the owner's
    // ticks and the pictures load meanwhile. The set is the same either way.
    enum class Build { kWhole, kInSteps };
    // A build in steps weighs each entry by the pixels the loader decodes for it (a picture's size read from its
    // file's header, kUnknownPixels when it cannot be read) or, for an effect, which runs a script of its own, by
    // kEffectPixels. It takes 1 + ceil(total weight / kStepPixels) steps however fast the loader is, so that an owner
    // driven by game time sees the set whole at the same tick in every run. Step n makes, in order, the entries whose
    // pictures have loaded (or failed) meanwhile, and every entry up to a weight of (n - 1) * kStepPixels, waiting
    // for its picture: the first step waits for none, giving the loader a start. kStepPixels is about what the
    // loader thread decodes in a tick on a busy machine, so that a step seldom waits; kEffectPixels lets a set of
    // kMostEffects effects be made within a second of ticks.
    static constexpr std::uint64_t kStepPixels = 120'000;
    static constexpr std::uint64_t kEffectPixels = 40'000;
    static constexpr std::uint64_t kUnknownPixels = 64 * 64;

    // dir is the folder ("levels/11"); a trailing "/" is dropped. A missing or failing description file is logged
    // by the script host and leaves the set without its entries.
    explicit LevelImages(const TS50::TString& dir, Build build = Build::kWhole);
    // The next step of a set built in steps; true once the set is whole (at once for a set built whole). Every step
    // of one build takes the same stepPixels.
    bool BuildStep(std::uint64_t stepPixels = kStepPixels);
    ~LevelImages();
    LevelImages(const LevelImages&) = delete;
    LevelImages& operator=(const LevelImages&) = delete;

    // Adds the picture dir/name at top-left (x, y), or the sector when the name begins with "_". The player's
    // remembered flag overrides visible. A name added again replaces the picture and is drawn (and faded) once
    // more per pass.
    void addImage(const TS50::TString& name, int x, int y, bool visible);

    // The picture of that name; null, with the log line "LevelImages: Image not found: "name"", when there is none.
    // The record stays where it is for the set's life.
    Image* FindImage(const TS50::TString& name);
    // The same without the log line, for questions asked on every pointer move; null when there is none.
    Image* LookupImage(const TS50::TString& name);
    // Appends the names of the pictures whose first character is letter, in name order. Sectors are not pictures.
    void ListImagesByFirstChar(std::vector<TS50::TString>& names, char letter) const;
    // Appends the names of all pictures, then of all sectors, each in name order.
    void ListImageNames(std::vector<TS50::TString>& names) const;
    void ListSectorNames(std::vector<TS50::TString>& names) const;
    // The pictures in the order they are drawn, the topmost last.
    const std::vector<TS50::TString>& GetDrawOrder() const { return mDrawOrder; }

    // Whether (x, y) lies on a pixel of the picture with alpha above 32, or next to one diagonally. With
    // visibleOnly a hidden picture never hits. Unknown names answer false without logging.
    bool HitTestImage(const TS50::TString& name, int x, int y, bool visibleOnly);
    // Whether (x, y) lies strictly inside the enabled sector's rectangle on a set mask pixel.
    bool IsPointInSector(int x, int y, const TS50::TString& name) const;

    // One logic step of the owner's timer: the rope world steps, the animations advance, and every picture's alpha
    // moves 0.05 towards its visible flag.
    void Update();
    // Draws the pictures that are visible or still fading out, in the order they were added, at pos + offset.
    void DrawImages();
    // Draws the named pictures at full opacity whatever their visibility.
    void DrawImageList(const std::vector<TS50::TString>& names);

    // Makes a button of the pictures name, name + "_hover" and name + "_click" (each missing one logged), shows its
    // normal picture and hides the others at once.
    void AddButton(const TS50::TString& name, ButtonCallback* callback);
    // Every button of that name stops reacting and has its pictures hidden.
    void DisableButton(const TS50::TString& name);
    const std::vector<Button>& GetButtons() const { return mButtons; }

    // Pointer events in set coordinates. Each enabled button is hit-tested on its hit picture, hidden or not: a
    // move switches it between normal and hover (a pressed button stays pressed while the pointer is over it), a
    // press over it presses it, and a release over it shows hover and calls its callback, whether or not the
    // press began there. Any event that misses a button puts it back to normal. A move also pushes the ropes.
    // Buttons added by a callback take part from the next event on.
    void MouseMove(int x, int y);
    void MouseDown(int x, int y);
    void MouseUp(int x, int y);

    // Scene logic commands. Showing, hiding and switching sectors is remembered for the current player under
    // dir + "_" + name (1 or 0); the -Level forms address the scene folder "levels/" + level, and for another
    // scene than this one only store its flag, which that scene reads when it is next built. Unknown pictures are
    // logged by FindImage and change and store nothing; unknown sectors are ignored.
    //
    // The picture's visible flag; its alpha follows by 0.05 per update.
    void actionImageShow(const TS50::TString& name, bool visible);
    // The visible flag and the alpha at once.
    void actionImageShowFast(const TS50::TString& name, bool visible);
    void actionImageShowLevel(const TS50::TString& level, const TS50::TString& name, bool visible);
    void actionSectorEnable(const TS50::TString& name, bool enabled);
    void actionSectorEnableLevel(const TS50::TString& level, const TS50::TString& name, bool enabled);
    // The picture's visible flag (not its alpha); false for an unknown picture.
    bool logicImageVisible(const TS50::TString& name);
    // The same for a picture of another scene, as that scene keeps it for the player: a picture of a scene whose
    // visible flag was never stored (not visited, never changed) answers true, as a picture lying about would.
    bool logicImageVisibleLevel(const TS50::TString& level, const TS50::TString& name);
    // Ropes, in a rope world made by the first of them, within the scene's bounds of ropes.
    void actionRopeAdd(float x1, float y1, float x2, float y2);
    void actionRopeVerticalAdd(float x, float y, float length);

    // Effect entries (addFx, addFlower, addAnimationFx of the description files and the scene logic), appended
    // without a check for duplicates. A plain effect is drawn at (x, y); a flower at (x, y) from the first draw on
    // which the offset lies within 10 pixels of (0, 0); a bound effect follows its layer while the animation
    // plays, with "gActive" 1 while the layer's alpha is at least 0.9, else 0, and is not drawn while the set has
    // no animation of that name.
    // A set holds at most kMostEffects entries (scenebounds.h): each runs a Lua state of its own. An entry past them
    // is not added, logged once; a build in steps counts the entries as the files describe them, so that it neither
    // keeps nor steps through the ones past them.
    static constexpr std::size_t kMostEffects = MostAdded(SceneAdd::kEffects);
    // The description files name at most kMostPictures pictures and sectors (each call of addImage counts); the calls
    // past them are not followed, logged once. A damaged file naming thousands would otherwise hold up its build for
    // minutes.
    static constexpr std::size_t kMostPictures = MostAdded(SceneAdd::kPictures);
    void actionFxAdd(const TS50::TString& name, float x, float y);
    void actionFlowerAdd(const TS50::TString& name, int x, int y);
    void actionAnimationFxAdd(const TS50::TString& effect, const TS50::TString& animation, const TS50::TString& layer);
    // Removes the first entry of that name (flowers have the empty name), releasing its effect.
    void actionFxDel(const TS50::TString& name);
    // Deletes the last entry with its effect; false when there is none. For an owner that lets go of a set a part
    // at a time.
    bool ReleaseLastEffect();
    // Places and draws the entries; the effects' particles run on the effect sprites' own task.
    void DrawFx();
    const std::vector<Fx>& GetEffects() const { return mEffects; }

    // The ".ani" animations of the set's folder, by name. Each runs on the set's clock: every update adds the
    // clock's milliseconds since the previous update to the time of each playing animation (subtracts them while
    // it runs backwards, stopping at 0). Nothing stops an animation; it plays until it is removed.
    //
    // A new animation from dir/name.ani under name, replacing one of that name (an empty one when the file does
    // not exist); not playing, at time 0.
    AniAnimation* LoadAnimation(const TS50::TString& name);
    // The animation of that name, or null.
    AniAnimation* FindAnimation(const TS50::TString& name) const;
    void RemoveAnimation(const TS50::TString& name);
    // Scene logic commands; all but the first do nothing for a name that is not loaded. An animation added again
    // is left as it is, not restarted; a new one past the scene's bound of animations (scenebounds.h) is not added.
    void actionAnimationAdd(const TS50::TString& name);
    void actionAnimationDel(const TS50::TString& name);
    // Plays the animation from ms on.
    void actionAnimationSetTime(const TS50::TString& name, int ms);
    void actionAnimationSetBack(const TS50::TString& name, bool back);
    // The update's part for the animations (Update calls it).
    void AdvanceAnimations();
    // Restarts the set's clock from 0 and rewinds every animation.
    void ResetAnimations();
    // Draws the playing animations in name order, then puts the renderer's 2D effect back to normal blending.
    void DrawAnimations();
    // The four steps of drawing the set, in order: pictures, ropes, animations, effects.
    void DrawAll();
    // Waits for every picture of the set that is still loading, so that the next frame shows the set whole.
    void LoadPicturesNow();
    // The picture dir/name from the set's assets, loaded on first use; empty, logged, when it cannot be had.
    std::shared_ptr<TS50::TTexture> GetPicture(const TS50::TString& name);

    const TS50::TString& GetDir() const { return mDir; }
    // The lines of the scene's bounds (scenebounds.h), which the scene's logic reports its own kinds to as well.
    SceneBounds& GetBounds() { return mBounds; }
    // The sector of that name, or null.
    const Sector* FindSector(const TS50::TString& name) const;

    TS50::TVec2 offset;                // added to every drawn position
    TS50::TClockPtr clock;             // the set's own clock, running from construction
    std::unique_ptr<RopeWorld> ropes;  // made by the first rope command; the owner draws it after the pictures

private:
    // The player's remembered flag of a picture or sector of this set.
    TS50::TString PrefKey(const TS50::TString& name) const;
    // addImage with the picture (or the sector's picture) already asked for; empty when it could not be had.
    void PlaceImage(const TS50::TString& name, int x, int y, bool visible, std::shared_ptr<TS50::TTexture> picture);
    // The picture a sector's mask is made from, loaded apart from the set's pictures.
    std::shared_ptr<TS50::TTexture> SectorPicture(const TS50::TString& name) const;
    void MakeSector(const TS50::TString& name, int x, int y, bool enabled,
                    const std::shared_ptr<TS50::TTexture>& picture);
    // Runs the command on this set when "levels/" + level is its folder; otherwise only stores that scene's flag.
    using LevelCommand = void (LevelImages::*)(const TS50::TString&, bool);
    void ForLevel(const TS50::TString& level, const TS50::TString& name, bool flag, LevelCommand command);
    RopeWorld& Ropes();
    // A new entry running the effect script "fx/" + name + ".lua".
    static Fx NewFx(const TS50::TString& name);
    // Whether another entry may be added (kMostEffects).
    bool RoomForEffect();
    // Whether a description file may describe another entry (kMostEffects described so far), for a build in steps.
    bool RoomToDescribeEffect();
    // Whether the description files may name another picture or sector (kMostPictures); logged once when not.
    bool RoomForPicture();
    // The description files' functions for a build in steps: each keeps its call for a build step, the pictures
    // it names asked for meanwhile.
    void DescribeImage(const TS50::TString& name, int x, int y, bool visible);
    void DescribeFx(const TS50::TString& name, float x, float y);
    void DescribeFlower(const TS50::TString& name, int x, int y);
    void DescribeAnimationFx(const TS50::TString& effect, const TS50::TString& animation, const TS50::TString& layer);
    // Where a bound entry's layer is now; false, logged once, when the animation has no such layer.
    bool PlaceOnLayer(Fx& fx, const AniAnimation& animation);

    static void Show(Image* image);
    static void Hide(Image* image);
    // The hover look, or the normal picture for a button without one.
    static void ShowHover(Button& button);
    static void ShowNormal(Button& button);

    std::vector<Button> mButtons;
    TS50::TAssetMap mAssets;
    // A description file's call kept by a build in steps, with the picture it asked for (none for an effect) and its
    // weight and that of the calls before it.
    struct Described {
        std::function<void()> make;
        std::shared_ptr<TS50::TTexture> picture;
        bool effect = false;
        std::uint64_t weightThrough = 0;
    };
    void Describe(std::function<void()> make, std::shared_ptr<TS50::TTexture> picture, bool effect);
    // The calls a build in steps has still to make, in order, the next one and the steps taken.
    std::vector<Described> mDescribed;
    std::size_t mNextDescribed = 0;
    std::uint64_t mBuildSteps = 0;
    std::map<TS50::TString, Image> mImages;
    std::vector<TS50::TString> mDrawOrder;
    std::vector<Fx> mEffects;
    std::size_t mDescribedEffects = 0;
    std::size_t mPicturesDescribed = 0;
    std::map<TS50::TString, Sector> mSectors;
    std::map<TS50::TString, std::unique_ptr<AniAnimation>> mAnimations;
    TS50::TString mDir;
    SceneBounds mBounds;
    SavedNames mSavedFlags{SceneAdd::kSavedFlags, "levels/"};
    int mLastClockMs = 0;  // the clock at the previous advance
};

// The pixel test of a picture: (dx, dy) from the texture's centre lies inside the texture and on a pixel with
// alpha above 32, or one of its four diagonal neighbours has such alpha. False when the pixels cannot be read.
bool HitTestTextureAlpha(int dx, int dy, TS50::TTexture& texture);

}  // namespace Brassmoor
