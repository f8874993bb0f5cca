/*
 * Draws sprites and animations into a GL frame and reads pixels back, using a small sheet whose
 * red, green and blue frames tell which part was drawn. Tests write their animation files first,
 * then call Mount, load the textures and draw with DrawnAt. Playback follows a TestClock that the
 * tests advance by hand, so a keyframe change falls on an exact millisecond. Frame numbers count
 * from 1 in the XML keyframes but from 0 in SetFrame and the texture's methods.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/render/animatedtexture.h"
#include "core/render/vertexset.h"
#include "core/script/script.h"
#include "core/sprite/animatedsprite.h"
#include "core/sprite/instance2d.h"
#include "core/sprite/sprite.h"
#include "tests/core/anim/animtestsupport.h"
#include "tests/platform/render/texturetest.h"
#include "tests/support/rgbnear.h"

namespace TS50::testing {
namespace {

constexpr std::uint32_t kClear = 0x00000000u;

// Eight-pixel frames side by side: red, green, blue; the blue frame's top-left quarter is transparent.
std::vector<std::uint32_t> SheetTexels() {
    std::vector<std::uint32_t> texels;
    // Row by row from the top: (18, 2) is clear, while (18, 5) and (22, 2) are blue.
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 24; ++x)
            texels.push_back(x < 8 ? kRed : x < 16 ? kGreen : (x < 20 && y < 4) ? kClear : kBlue);
    return texels;
}

// Only the first frame states a registration point; the other two take over its 4, 4.
const char kFrames[] = R"(<img name="sheet.png" w="24" h="8"/><framelist>
  <frame x="0" y="0" w="8" h="8" regx="4" regy="4"/><frame x="8" y="0" w="8" h="8"/><frame x="16" y="0" w="8" h="8"/>
</framelist>)";

// Fixture that provides the sheet both as an animation's image and as a plain picture, and a Lua
// state for keyframe scripts.
class SpriteGlTest : public TextureGlTest {
protected:
    void SetUp() override {
        // The base class goes first because the factories are registered on its manager_.
        TextureGlTest::SetUp();
        TAnimatedTexture::RegisterFactories(*manager_);
        ASSERT_TRUE(InstallAnimationLua(script_));
        // The animation code gets a pointer to this fixture's script_, so TearDown must withdraw
        // the source before the fixture is destroyed.
        SetAnimationScriptSource([this] { return &script_; });
        WritePngFile("assets/anim/sheet.png", 24, 8, SheetTexels());
        WritePngFile("assets/pics/corner.png", 24, 8, SheetTexels());
    }
    void TearDown() override {
        SetAnimationScriptSource(nullptr);
        TextureGlTest::TearDown();
    }

    // Wraps the timelines in a sprite element after the shared frame list. An empty string gives a
    // file with frames but no timeline.
    void WriteAnimation(const std::string& name, const std::string& timelines) {
        Write("assets/anim/" + name, std::string("<sprite>") + kFrames + timelines + "</sprite>");
    }

    // The pixel under (x, y) after drawing the sprite placed at (x, y).
    std::uint32_t DrawnAt(TSprite& sprite, int x, int y) {
        // An animated frame is placed by its registration point, so this pixel shows texel (4, 4)
        // of the frame. In the blue frame that lies just outside the transparent quarter. A plain
        // 24x8 picture is centred instead and shows its texel (12, 4), which is green.
        BeginFrame();
        sprite.Draw(TDrawSpec(TVec2(static_cast<float>(x), static_cast<float>(y)), 1.0f, 1.0f, 0), -1);
        return At(EndFrame(), x, y);
    }

    TScript script_;
};

TEST_F(SpriteGlTest, ChildrenBehindAndInFrontOfTheirParent) {
    Mount();
    auto parent = TSprite::Create(0, TTexture::Get("pics/corner.png"));
    auto behind = TSprite::Create(-1, TTexture::Get("pics/corner.png"));
    parent->AddChild(behind);
    // The parent's middle is green; the child is moved so that its red part lies there.
    behind->spec.transform.m[2] = TVec3(8.0f, 0.0f, 1.0f);
    // The parent spans x 28..52, so pixel 40 is its texel 12, green. The child, moved 8 to the
    // right, spans 36..60 and has its red texel 4 there. Whichever is drawn last gives the colour.
    EXPECT_EQ(DrawnAt(*parent, 40, 40), kGreen) << "the parent covers a child of order -1";
    auto front = TSprite::Create(0, TTexture::Get("pics/corner.png"));
    front->spec.transform.m[2] = TVec3(8.0f, 0.0f, 1.0f);
    parent->AddChild(front);
    EXPECT_EQ(DrawnAt(*parent, 40, 40), kRed) << "a child of order 0 covers its parent";
}

TEST_F(SpriteGlTest, HitTestsMissTheTransparentCorner) {
    Mount();
    auto sprite = TSprite::Create(0, TTexture::Get("pics/corner.png"));
    const TDrawSpec at(TVec2(100.0f, 100.0f), 1.0f, 1.0f, 0);  // centred: the picture spans 88..112, 96..104
    struct Case {
        int x, y, threshold;
        bool hit;
    } cases[] = {
        {88, 100, 128, true},    // red
        {105, 97, 128, false},   // transparent corner of the blue part
        {108, 99, 128, true},    // blue right of the corner
        {105, 101, 128, true},   // blue below the corner
        {105, 97, -1, true},     // rectangle test only
        {112, 100, 128, false},  // just outside
        {88, 95, 0, false},
    };
    // Subtracting the corner (88, 96) gives the texel: (105, 97) is texel (17, 1), which is clear,
    // and (108, 99) is texel (20, 3), the first blue column beside it. The right edge, 112, no
    // longer belongs to the picture. A threshold of -1 skips the alpha test, but 0 still misses
    // above the top edge.
    for (const Case& c : cases)
        EXPECT_EQ(sprite->HitTest(c.x, c.y, at, c.threshold, -1), c.hit) << c.x << "," << c.y << " t" << c.threshold;

    // A turned and flipped sprite finds the corner where it is drawn.
    sprite->spec.flags |= TDrawSpec::kFlipX;
    // Mirrored, x 105 shows texel 23 - 17 = 6, which is red, and x 94 shows texel 17, which is
    // clear in this row.
    EXPECT_TRUE(sprite->HitTest(105, 97, at, 128, -1));
    EXPECT_FALSE(sprite->HitTest(94, 97, at, 128, -1));
}

TEST_F(SpriteGlTest, AnAnimationFilePlaysItsFramesInOrder) {
    // The jumpto keyframe takes no time of its own, so one round lasts 300 ms.
    WriteAnimation("bird.xml", R"(<timeline name="fly" frametime="100"><keyframe frame="1" name="top"/>
        <keyframe frame="2"/><keyframe frame="3"/><keyframe jumpto="top"/></timeline>)");
    Mount();
    TestClock clock;
    auto sprite = TAnimatedSprite::Create(0);
    sprite->SetTexture(TAnimatedTexture::Get("anim/bird", true));
    ASSERT_EQ(sprite->GetFrameCount(), 3);
    sprite->SetClock(clock.clock);
    sprite->PlayAnimation("fly");
    std::vector<std::uint32_t> seen;
    // Draws at 0, 100, ... 700 ms and leaves the clock at 800. The next step reaches 900 ms, the
    // start of the fourth round.
    for (int i = 0; i < 8; ++i) {
        seen.push_back(DrawnAt(*sprite, 40, 40));
        clock.Advance(100);
    }
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{kRed, kGreen, kBlue, kRed, kGreen, kBlue, kRed, kGreen}));
    // A frame set by hand shows until the next keyframe: at 950 ms the first keyframe plays (red) until 1000.
    clock.Advance(100);
    EXPECT_EQ(DrawnAt(*sprite, 40, 40), kRed);
    clock.Advance(50);
    EXPECT_EQ(DrawnAt(*sprite, 40, 40), kRed);
    sprite->SetFrame(2);
    EXPECT_EQ(DrawnAt(*sprite, 40, 40), kBlue);
    clock.Advance(50);
    EXPECT_EQ(DrawnAt(*sprite, 40, 40), kGreen) << "the next keyframe shows its own frame";
}

TEST_F(SpriteGlTest, GosubAndReturnsubCrossFilesAndComeBack) {
    // The raw strings need the x delimiter because the Lua calls contain a parenthesis followed by
    // a quote, which would end a plain one. The angle brackets of the reference are escaped since
    // they stand in an XML attribute.
    WriteAnimation("hop.xml", R"x(<timeline name="hop" frametime="100"><keyframe frame="1"/>
        <keyframe frame="1" time="50"/><keyframe frame="1" time="50"/>
        <keyframe lua="Gosub('anim/spin.xml&lt;spin&gt;')"/><keyframe frame="2" time="pause"/></timeline>)x");
    WriteAnimation("spin.xml", R"x(<timeline name="spin" frametime="100"><keyframe frame="3"/>
        <keyframe lua="Returnsub()"/></timeline>)x");
    Mount();
    TestClock clock;
    auto sprite = TAnimatedSprite::Create(0);
    std::shared_ptr<TAnimatedTexture> hop = TAnimatedTexture::Get("anim/hop.xml", true);
    sprite->SetTexture(hop);
    sprite->SetClock(clock.clock);
    sprite->PlayAnimation("hop");
    EXPECT_EQ(DrawnAt(*sprite, 40, 40), kRed);
    // 100 + 50 + 50 ms bring the clock to the Gosub keyframe, which runs at once: the blue frame
    // of spin is due in the same draw.
    clock.Advance(200);
    EXPECT_EQ(DrawnAt(*sprite, 40, 40), kBlue) << "the sub-timeline of the other file plays";
    EXPECT_NE(sprite->GetTexture(), hop);
    clock.Advance(50);
    EXPECT_EQ(DrawnAt(*sprite, 40, 40), kBlue) << "for its full 100 ms";
    clock.Advance(50);
    // At 300 ms spin's only timed keyframe is over and Returnsub runs. Playback goes on with the
    // keyframe after the Gosub, index 4, which pauses there.
    EXPECT_EQ(DrawnAt(*sprite, 40, 40), kGreen) << "back after the calling keyframe";
    EXPECT_EQ(sprite->GetTexture(), hop) << "the first file's texture is taken again";
    EXPECT_EQ(sprite->GetInstance()->GetKeyFrameIndex(), 4);
    EXPECT_TRUE(sprite->GetInstance()->IsPaused());
}

TEST_F(SpriteGlTest, ReturnsubOnAnEmptyStackIsReported) {
    WriteAnimation("lost.xml", R"x(<timeline frametime="100"><keyframe lua="Returnsub()"/><keyframe frame="2"/>
        </timeline>)x");
    Mount();
    TestClock clock;
    auto sprite = TAnimatedSprite::Create(0);
    sprite->SetTexture(TAnimatedTexture::Get("anim/lost.xml", true));
    sprite->SetClock(clock.clock);
    // A timeline without a name is played as "main". The failed Returnsub does not stop it: the
    // second keyframe is shown in the same draw.
    sprite->PlayAnimation("main");
    EXPECT_EQ(DrawnAt(*sprite, 40, 40), kGreen);
    EXPECT_TRUE(file_test::LogContains("Animation stack empty, but Returnsub() was called!"));
}

TEST_F(SpriteGlTest, ReferencesResolveBeforeAndAfterTheirFileLoads) {
    WriteAnimation("bird.xml", R"(<timeline name="fly" frametime="100"><keyframe frame="2"/></timeline>)");
    Mount();
    // Timelines refer to their texture weakly: the texture is held here, as a sprite holds it.
    std::shared_ptr<TAnimatedTexture> texture = TAnimatedTexture::Get("anim/bird.xml?proxyload", false);
    ASSERT_EQ(texture->GetLoadState(), kAssetNotLoaded);
    // Looking up a timeline needs the file's contents, so this call loads the texture that was
    // still unloaded above.
    std::shared_ptr<TAnimation> before = TAnimation::GetFromReference("anim/bird.xml<fly>?proxyload", false);
    ASSERT_TRUE(before);
    EXPECT_EQ(before->GetName(), "fly");
    EXPECT_EQ(texture->GetLoadState(), kAssetLoaded);
    EXPECT_EQ(std::static_pointer_cast<TKeyFramedAnimation>(before)->GetOwner(), texture);
    // The reference without the extension must give the same object, not a second copy of the
    // timeline. An unknown timeline name gives null.
    EXPECT_EQ(TAnimation::GetFromReference("anim/bird<fly>?proxyload", true), before);
    EXPECT_FALSE(TAnimation::GetFromReference("anim/bird.xml<walk>", true));
    // Through the asset manager's element selector too.
    EXPECT_EQ(manager_->LoadAsset("anim/bird.xml<fly>?proxyload", true, false), before);
}

TEST_F(SpriteGlTest, FileWithoutTimelinesGetsMainAt50MillisecondsPerFrame) {
    WriteAnimation("plain.xml", "");
    Mount();
    std::shared_ptr<TAnimatedTexture> texture = TAnimatedTexture::Get("anim/plain.xml", true);
    std::shared_ptr<TKeyFramedAnimation> main = texture->FindAnimation("main");
    ASSERT_TRUE(main);
    // The generated timeline has one keyframe for each of the three frames.
    EXPECT_EQ(main->GetKeyFrames().size(), 3u);
    EXPECT_EQ(main->GetFrameTime(), 50);
    // Registration points repeat the previous frame's; frame access needs no current frame.
    std::int32_t x = 0, y = 0;
    texture->GetFrameRegistration(2, &x, &y);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 4);
    float uv[4];
    // Starts as true so that the check below proves GetFrameUV wrote it.
    bool rotated = true;
    ASSERT_TRUE(texture->GetFrameUV(1, uv, &rotated));
    EXPECT_FALSE(rotated);
    EXPECT_GT(uv[2], 0.0f);
    // -1 is accepted and means no current frame, hence the width of 0. With three frames, 3 is one
    // past the last and -2 is below the lowest accepted value, so both calls leave -1 in place.
    texture->SetCurrentFrame(-1);
    EXPECT_EQ(texture->GetWidth(), 0u);
    texture->SetCurrentFrame(3);
    texture->SetCurrentFrame(-2);
    EXPECT_EQ(texture->GetCurrentFrame(), -1) << "out-of-range frames are ignored";
}

TEST_F(SpriteGlTest, AnmFilesLoadAndCorruptOnesAreRefused) {
    TAnmContents contents;
    contents.imageName = "sheet.png";
    for (int i = 0; i < 3; ++i) {
        TAnimationFrame frame;
        frame.x = i * 8;
        frame.width = frame.height = 8;
        frame.regx = frame.regy = 4;
        contents.frames.push_back(frame);
    }
    contents.frames[2].x = 20;  // reaches outside the 24-pixel sheet: never drawn
    const std::string good = WriteAnmFile(contents);
    Write("assets/anim/packed.anm", good);
    // The last three bytes are cut off, so the file ends before its data does.
    Write("assets/anim/short.anm", good.substr(0, good.size() - 3));
    Mount();

    auto sprite = TAnimatedSprite::Create(0);
    sprite->SetTexture(TAnimatedTexture::Get("anim/packed.anm", true));
    // The bad frame still counts, so the numbers of the other frames do not shift. Only drawing it
    // is refused.
    ASSERT_EQ(sprite->GetFrameCount(), 3);
    sprite->SetFrame(1);
    EXPECT_EQ(DrawnAt(*sprite, 40, 40), kGreen);
    sprite->SetFrame(2);
    EXPECT_EQ(DrawnAt(*sprite, 40, 40), kBackground);
    EXPECT_TRUE(file_test::LogContains("lies outside its 24x8 sheet"));
    // A file with no timelines of its own gets "main" here as well.
    EXPECT_TRUE(sprite->GetAnimatedTexture()->FindAnimation("main"));

    std::shared_ptr<TAnimatedTexture> corrupt = TAnimatedTexture::Get("anim/short.anm", true);
    // A corrupt file still gives a texture object, in the failed state and with no frames. Callers
    // must check the load state, not just the pointer; a sprite given such a texture draws
    // nothing.
    ASSERT_TRUE(corrupt);
    EXPECT_EQ(corrupt->GetLoadState(), kAssetFailed);
    EXPECT_EQ(corrupt->GetFrameCount(), 0);
    EXPECT_TRUE(file_test::LogContains("anim/short.anm is not a valid .anm file"));
    auto broken = TAnimatedSprite::Create(0);
    broken->SetTexture(corrupt);
    EXPECT_EQ(DrawnAt(*broken, 40, 40), kBackground);
}

TEST_F(SpriteGlTest, BoundsOfAnAnimatedSpriteLeaveItsAnchorAlone) {
    WriteAnimation("bird.xml", "");
    Mount();
    auto sprite = TAnimatedSprite::Create(0);
    sprite->SetTexture(TAnimatedTexture::Get("anim/bird.xml", true));
    // An anchor is stored but its flag stays unset. Measuring must neither use it nor overwrite it
    // with the registration point.
    sprite->spec.anchor = TVec2(1.0f, 2.0f);
    const TRect bounds = sprite->GetBounds(TDrawSpec(TVec2(50.0f, 50.0f), 1.0f, 1.0f, 0), -1);
    // 50 - 4 = 46 on both axes; with the stored anchor the result would differ.
    EXPECT_EQ(bounds.left, 46) << "placed by the frame's registration point";
    EXPECT_EQ(bounds.top, 46);
    EXPECT_EQ(sprite->spec.anchor.x, 1.0f);
    EXPECT_EQ(sprite->spec.anchor.y, 2.0f);
    EXPECT_EQ(sprite->spec.flags & TDrawSpec::kAnchor, 0);
    // The animated sprite's hit test uses the frame's placement as well.
    EXPECT_TRUE(sprite->HitTest(46, 46, TDrawSpec(TVec2(50.0f, 50.0f), 1.0f, 1.0f, 0), 128, -1));
    EXPECT_FALSE(sprite->HitTest(45, 46, TDrawSpec(TVec2(50.0f, 50.0f), 1.0f, 1.0f, 0), 128, -1));
}

// Vertices drawn with an animated texture on the effect (particles, hand-made quads) show the texture's current
// frame: the renderer binds that frame, not the animation itself.
TEST_F(SpriteGlTest, AnEffectWithAnAnimatedTextureDrawsItsCurrentFrame) {
    WriteAnimation("bird.xml", "");
    Mount();
    auto animated = TAnimatedTexture::Get("anim/bird", true);
    ASSERT_TRUE(animated);
    // The frames are not taken in ascending order, so a renderer that stuck to the first frame or
    // simply counted up would fail.
    for (const auto& [frame, expected] : {std::pair<std::int32_t, std::uint32_t>{1, kGreen}, {0, kRed}, {2, kBlue}}) {
        animated->SetCurrentFrame(frame);
        float uv[4] = {};
        bool rotated = false;
        ASSERT_TRUE(animated->GetFrameUV(frame, uv, &rotated));
        TVertexColored quad[4];
        const TVec2 corners[4] = {TVec2(32, 32), TVec2(48, 32), TVec2(48, 48), TVec2(32, 48)};
        // GetFrameUV answers origin and size, while MakeQuadVertices takes two opposite corners.
        const TVec2 range[2] = {TVec2(uv[0], uv[1]), TVec2(uv[0] + uv[2], uv[1] + uv[3])};
        MakeQuadVertices(quad, corners, range, 1.0f, TColor(1, 1, 1, 1));
        TVertexSet set;
        set.InitKind2(quad, 4);
        BeginFrame();
        renderer_->Get2dEffect()->SetTexture(animated);
        renderer_->DrawVertices(kPrimTriangleFan, set);
        // The quad shows the 8-pixel frame at double size from 32 to 48, so pixel 46 is texel 7 on
        // both axes, clear of the blue frame's transparent quarter.
        EXPECT_EQ(At(EndFrame(), 46, 46), expected) << "frame " << frame;
    }
}

}  // namespace
}  // namespace TS50::testing
