/*
 * Runs surface textures through their whole life on an offscreen GL device: lookup by name,
 * decoding, masks, storage, locking, copying, saving, uploading, and loss and reset of the device.
 * Picture files are written first, then Mount makes them reachable, then a texture is fetched and
 * either read back texel by texel or drawn and probed at pixels well inside each texel. Upload
 * tests compare the device's running counters before and after a step. Device loss goes through
 * one helper that plays the release and restore steps in order, with a hook for work done while
 * the device is gone.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "core/base/mutex.h"
#include "core/image/imagefile.h"
#include "tests/platform/render/texturetest.h"
#include "tests/support/scopedenv.h"
#include "tests/support/testlog.h"

namespace TS50::testing {
namespace {

// Bilinear filtering of a magnified texture mixes a little of the neighbouring texel in.
constexpr int kFiltered = 16;

// Four distinct opaque texels in a 2 x 2 picture.
const std::vector<std::uint32_t> kQuadTexels = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};

TEST_F(TextureGlTest, PngLoadedByNameDrawsItsTexels) {
    WritePngFile("assets/pics/quad.png", 2, 2, kQuadTexels);
    Mount();
    std::shared_ptr<TTexture> texture = TTexture::Get("pics/quad");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetName(), TString("pics/quad"));
    EXPECT_EQ(texture, TTexture::Get("pics/quad")) << "the second lookup finds the cached texture";
    // A lookup may return before the pixels are there, so the load is forced before the state and
    // size are checked.
    texture->LoadNow();
    ASSERT_EQ(texture->GetLoadState(), kAssetLoaded);
    EXPECT_EQ(texture->GetWidth(), 2u);

    // At scale 16 the 2 x 2 picture covers pixels 16 to 48 both ways. Texel centres then fall at
    // 24 and 40, as far as possible from the filtered seams, and 60 lies outside.
    const auto pixels = DrawAt(*texture, 16, 16, 16.0f);
    EXPECT_TRUE(RgbNear(At(pixels, 24, 24), 0xFF0000, kFiltered));
    EXPECT_TRUE(RgbNear(At(pixels, 40, 24), 0x00FF00, kFiltered));
    EXPECT_TRUE(RgbNear(At(pixels, 24, 40), 0x0000FF, kFiltered));
    EXPECT_TRUE(RgbNear(At(pixels, 40, 40), 0xFFFF00, kFiltered));
    EXPECT_TRUE(RgbNear(At(pixels, 60, 60), kBackground));
}

TEST_F(TextureGlTest, AssetManagerMakesSurfaceTexturesForImageNames) {
    WritePngFile("assets/pics/quad.png", 2, 2, kQuadTexels);
    Mount();
    std::shared_ptr<TTexture> texture = TTexture::FromAsset(manager_->LoadAsset("pics/quad", true, false));
    ASSERT_NE(texture, nullptr);
    // The manager hands out a general asset; the checked cast shows that an image name produced a
    // surface texture rather than some other kind.
    EXPECT_TRUE(CheckedCast<TSurfaceTexture>(texture.get()));
    EXPECT_EQ(texture->GetLoadState(), kAssetLoaded);
    EXPECT_EQ(ReadTexels(*texture), kQuadTexels);
    EXPECT_EQ(TTexture::Get("pics/quad"), texture) << "the manager's cache serves texture lookups";
}

TEST_F(TextureGlTest, UnloadedTextureLoadsWhenFirstDrawn) {
    WritePngFile("assets/pics/quad.png", 2, 2, kQuadTexels);
    Mount();
    std::shared_ptr<TTexture> texture = TTexture::Get("pics/quad.png?noqueue");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetLoadState(), kAssetNotLoaded) << "noqueue leaves it to the first use";
    // The draw itself has to trigger the load and still show the picture in that same frame, since
    // the probe below reads this frame's pixels.
    const auto pixels = DrawAt(*texture, 16, 16, 16.0f);
    EXPECT_EQ(texture->GetLoadState(), kAssetLoaded);
    EXPECT_TRUE(RgbNear(At(pixels, 40, 40), 0xFFFF00, kFiltered));
}

TEST_F(TextureGlTest, MissingOrForeignFilesGiveNoTexture) {
    // All three files exist, so no lookup below fails for want of a file: note.bmp and UP.PNG are
    // turned away by their extensions, while broken.png has an accepted one and fails on its
    // content.
    Write("assets/pics/note.bmp", "BM");
    WritePngFile("assets/pics/UP.PNG", 2, 2, kQuadTexels);
    Write("assets/pics/broken.png", "not a png");
    Mount();
    EXPECT_EQ(TTexture::Get("pics/none"), nullptr);
    EXPECT_EQ(TTexture::Get("pics/note.bmp"), nullptr);
    EXPECT_EQ(TTexture::Get("pics/UP.PNG"), nullptr) << "extensions compare as written";
    EXPECT_EQ(TSurfaceTexture::LoadFromFile("pics/broken.png", true), nullptr);
}

TEST_F(TextureGlTest, MaskAlphaComesFromTheMasksRedChannel) {
    WriteJpegFile("assets/pics/a.jpg", 2, 2, 0xFF808080u);
    // The last mask texel is pure red. It must give alpha 0xFF, which a brightness or an average
    // of the three channels would not, so the test pins the red channel.
    WritePngFile("assets/pics/a.mask.png", 2, 2, {0xFF000000u, 0xFF400000u, 0xFF800000u, 0xFFFF0000u});
    WritePngFile("assets/pics/b.png", 2, 2, kQuadTexels);
    WritePngFile("assets/pics/m.png", 2, 2, {0xFF000000u, 0xFF400000u, 0xFF800000u, 0xFFFF0000u});
    Mount();
    // The red values of the mask texels in order; both mask files hold the same four, so one list
    // serves every case.
    const std::vector<std::uint32_t> alphas = {0x00, 0x40, 0x80, 0xFF};
    const struct {
        const char* name;
        bool hasAlpha;
    } cases[] = {
        {"pics/a.jpg", true},                  // the ".mask.png" companion
        {"pics/a.jpg?noalpha", false},         // merged, but the flag stays clear
        {"pics/b.png?mask=pics/m.png", true},  // named in the options
        {"pics/b.png?mask=pics/m.png,noalpha", true},
    };
    // noalpha acts differently by where the mask comes from: with the companion file the texture
    // ends up opaque and reads back 0xFF everywhere, while a mask named in the options keeps its
    // alpha in spite of it.
    for (const auto& c : cases) {
        std::shared_ptr<TTexture> texture = TSurfaceTexture::LoadFromFile(c.name, true);
        ASSERT_NE(texture, nullptr) << c.name;
        EXPECT_EQ(texture->HasAlpha(), c.hasAlpha) << c.name;
        const auto texels = ReadTexels(*texture);
        ASSERT_EQ(texels.size(), 4u) << c.name;
        // Opaque storage keeps no alpha.
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(texels[i] >> 24, c.hasAlpha ? alphas[i] : 0xFFu) << c.name << " texel " << i;
    }
    std::shared_ptr<TTexture> merged = TSurfaceTexture::LoadWithMask("pics/b.png", "pics/m.png", true);
    ASSERT_NE(merged, nullptr);
    // The two ways to name a mask, by argument and by option, must merge to the same pixels.
    EXPECT_EQ(ReadTexels(*merged), ReadTexels(*TSurfaceTexture::LoadFromFile("pics/b.png?mask=pics/m.png", true)));
    // The last argument differs from the first call, yet the same object comes back, so it plays
    // no part in the key.
    EXPECT_EQ(TSurfaceTexture::LoadWithMask("pics/b.png", "pics/m.png", false), merged) << "cached under its key";
    EXPECT_EQ(TTexture::GetWithMask("pics/b.png", "pics/m.png"), merged) << "found under the same key";
}

TEST_F(TextureGlTest, MaskOfAnotherSizeMergesTheOverlapAndLogs) {
    WritePngFile("assets/pics/b.png", 2, 2, kQuadTexels);
    WritePngFile("assets/pics/wide.png", 3, 1, {0xFF100000u, 0xFF200000u, 0xFF300000u});
    Mount();
    std::shared_ptr<TTexture> texture = TSurfaceTexture::LoadWithMask("pics/b.png", "pics/wide.png", true);
    ASSERT_NE(texture, nullptr);
    const auto texels = ReadTexels(*texture);
    // The 2 x 2 image and the 3 x 1 mask share two texels of the top row. Those take 0x10 and
    // 0x20, the mask's third texel is dropped, and texel 2, which starts the second row, has no
    // mask above it.
    EXPECT_EQ(texels[0] >> 24, 0x10u);
    EXPECT_EQ(texels[1] >> 24, 0x20u);
    EXPECT_EQ(texels[2] >> 24, 0xFFu) << "outside the overlap the image keeps its alpha";
    EXPECT_TRUE(file_test::LogContains("don't have identical dimensions! [pics/b.png][pics/wide.png]"));
}

TEST_F(TextureGlTest, MaskNamedInOptionsStaysInsideTheAssetTree) {
    WritePngFile("assets/pics/b.png", 2, 2, kQuadTexels);
    // This picture is valid and sits beside the asset tree, so only its place can be the reason
    // for refusing it.
    WritePngFile("outside.png", 2, 2, kQuadTexels);
    Mount();
    EXPECT_EQ(
        TSurfaceTexture::LoadFromFile(TString("pics/b.png?mask=::") + TString(root_.c_str()) + "/outside.png", true),
        nullptr);
    EXPECT_TRUE(file_test::LogContains("outside the asset tree"));
    EXPECT_EQ(TTexture::Get(TString("::") + TString(root_.c_str()) + "/outside.png", TAssetNameSource::kData), nullptr);
    // The counterpart to the refusal above: a name from the same source that stays inside the tree
    // is still served.
    EXPECT_NE(TTexture::Get("pics/b.png", TAssetNameSource::kData), nullptr);
}

TEST_F(TextureGlTest, LargeImagesBecomeSlowOnlyWithAutoslow) {
    WritePngFile("assets/pics/long.png", 2100, 1, std::vector<std::uint32_t>(2100, 0xFF102030u));
    Mount();
    // The picture is 2100 texels wide and one high. Without the option or the setting the load
    // fails outright instead of falling back to slow storage.
    EXPECT_EQ(TSurfaceTexture::LoadFromFile("pics/long.png", true), nullptr);
    std::shared_ptr<TTexture> slow = TSurfaceTexture::LoadFromFile("pics/long.png?slow", true);
    ASSERT_NE(slow, nullptr);
    EXPECT_TRUE(slow->IsSlow());
    SetSetting("autoslow", "1");
    std::shared_ptr<TTexture> automatic = TSurfaceTexture::LoadFromFile("pics/long.png?mipmap", true);
    ASSERT_NE(automatic, nullptr);
    EXPECT_TRUE(automatic->IsSlow());
    // Index 2099 is the last texel of the single row, so the full width has been kept and not cut
    // or scaled down.
    EXPECT_EQ(ReadTexels(*automatic)[2099], 0xFF102030u) << "slow textures still lock";
    const auto pixels = DrawAt(*automatic, 0, 0, 1.0f);
    // At scale 1 the picture would cover x 0 to 2100 of the top row, so pixel (10, 0) would show
    // it if anything were drawn.
    EXPECT_TRUE(RgbNear(At(pixels, 10, 0), kBackground)) << "slow textures are never drawn";
}

TEST_F(TextureGlTest, StorageFollowsTheDeviceCapabilities) {
    const struct {
        std::uint32_t caps, width, height, storageWidth, storageHeight;
    } cases[] = {
        {0, 100, 60, 100, 60},
        {host::D3DPTEXTURECAPS_POW2, 100, 60, 128, 64},
        {host::D3DPTEXTURECAPS_POW2 | host::D3DPTEXTURECAPS_SQUAREONLY, 100, 60, 128, 128},
        {host::D3DPTEXTURECAPS_POW2, 1, 1, 2, 2},
    };
    // Power-of-two storage rounds each side up on its own, 100 to 128 and 60 to 64; the square
    // rule then raises the smaller side to the larger. A side of 1 becomes 2, although 1 is itself
    // a power of two.
    for (const auto& c : cases) {
        SetTextureCaps(c.caps);
        auto texture = std::static_pointer_cast<TSurfaceTexture>(TTexture::Create(c.width, c.height, true, 0));
        ASSERT_NE(texture, nullptr);
        std::uint32_t w = 0, h = 0;
        texture->GetStorageSize(&w, &h);
        EXPECT_EQ(w, c.storageWidth) << c.caps << " " << c.width;
        EXPECT_EQ(h, c.storageHeight) << c.caps << " " << c.height;
        float uv[4];
        bool rotated = true;
        // A source rectangle is reported only when the storage is larger than the image on some
        // side; with an exact fit the call returns false.
        EXPECT_EQ(texture->GetSourceRect(uv, &rotated), w != c.width || h != c.height);
    }
    SetTextureCaps(host::D3DPTEXTURECAPS_POW2);
    // Kind 3 is the slow kind. The power-of-two limit is still in force here, so the width of 100
    // shows that slow storage ignores it.
    auto slow = std::static_pointer_cast<TSurfaceTexture>(TTexture::Create(100, 60, true, 3));
    std::uint32_t w = 0, h = 0;
    slow->GetStorageSize(&w, &h);
    EXPECT_EQ(w, 100u) << "slow storage keeps the image size";
}

TEST_F(TextureGlTest, ScaledStorageDrawsOnlyTheImage) {
    SetTextureCaps(host::D3DPTEXTURECAPS_POW2);
    WritePngFile("assets/pics/three.png", 3, 1, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu});
    Mount();
    std::shared_ptr<TTexture> texture = TSurfaceTexture::LoadFromFile("pics/three.png", true);
    ASSERT_NE(texture, nullptr);
    // Three texels at scale 16 fill 48 pixels, with centres at 8, 24 and 40. Were the wider
    // storage mapped over the same 48 pixels, its four columns would be 12 wide each and x 40
    // would show the padding.
    const auto pixels = DrawAt(*texture, 0, 0, 16.0f);
    EXPECT_TRUE(RgbNear(At(pixels, 8, 8), 0xFF0000, kFiltered));
    EXPECT_TRUE(RgbNear(At(pixels, 24, 8), 0x00FF00, kFiltered));
    EXPECT_TRUE(RgbNear(At(pixels, 40, 8), 0x0000FF, kFiltered));
    EXPECT_TRUE(RgbNear(At(pixels, 56, 8), kBackground));
}

TEST_F(TextureGlTest, LockClearAndCopyWorkOnThePixels) {
    for (int kind : {0, 2, 5}) {
        std::shared_ptr<TTexture> texture = TTexture::Create(4, 2, true, kind);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(ReadTexels(*texture), std::vector<std::uint32_t>(8, 0u)) << "created cleared, kind " << kind;
        // Most of these values have zero alpha but a nonzero colour, so a path that drops or
        // multiplies away the colour of transparent texels would not return them unchanged.
        const std::vector<std::uint32_t> texels = {1, 2, 3, 4, 5, 6, 7, 0x80FFFFFFu};
        FillTexels(*texture, texels);
        EXPECT_EQ(ReadTexels(*texture), texels) << kind;
        texture->Clear();
        EXPECT_EQ(ReadTexels(*texture), std::vector<std::uint32_t>(8, 0u)) << kind;
    }

    // An opaque texture goes through a converted copy of the device format.
    std::shared_ptr<TTexture> opaque = TTexture::Create(2, 1, false, 0);
    // Only the alpha byte is lost in opaque storage: 0x12345678 comes back as 0xFF345678 whatever
    // alpha was written.
    FillTexels(*opaque, {0x12345678u, 0x00ABCDEFu});
    EXPECT_EQ(ReadTexels(*opaque), (std::vector<std::uint32_t>{0xFF345678u, 0xFFABCDEFu}));

    std::shared_ptr<TTexture> texture = TTexture::Create(4, 4, true, 0);
    std::uint32_t* pixels = nullptr;
    std::int32_t pitch = 0;
    ASSERT_TRUE(texture->Lock(&pixels, &pitch, 0));
    EXPECT_TRUE(texture->IsLocked());
    EXPECT_FALSE(texture->Lock(&pixels, &pitch, 0)) << "a second lock is refused";
    texture->Unlock();
    // The texture has been unlocked by now, so this refusal is due to the mode alone, not to a
    // lock still held.
    EXPECT_FALSE(texture->Lock(&pixels, &pitch, 7));
}

TEST_F(TextureGlTest, CopyClipsToSourceAndDestination) {
    std::shared_ptr<TTexture> source = TTexture::Create(100, 1, true, 0);
    std::vector<std::uint32_t> texels(100);
    for (std::uint32_t i = 0; i < 100; ++i) texels[i] = 0xFF000000u | i;
    FillTexels(*source, texels);
    std::shared_ptr<TTexture> dest = TTexture::Create(50, 1, true, 0);
    // The negative position moves the source ten texels to the left of dest, so texel 10 lands at
    // 0 and texel 59 at 49. Clipping the destination has to shift the source start by the same
    // amount.
    source->CopyPixels(-10, 0, nullptr, dest);
    auto copied = ReadTexels(*dest);
    for (std::uint32_t i = 0; i < 50; ++i) ASSERT_EQ(copied[i], 0xFF000000u | (i + 10)) << i;

    dest->Clear();
    // Only columns 90 to 99 of row 0 exist in the source. Ten texels are copied, the last of them
    // number 99, which is 0x63, into dest[9]; dest[10] keeps its cleared value.
    const TRect tooLarge(90, 0, 500, 40);
    source->CopyPixels(0, 0, &tooLarge, dest);
    copied = ReadTexels(*dest);
    EXPECT_EQ(copied[9], 0xFF000063u);
    EXPECT_EQ(copied[10], 0u) << "cut to the source image";

    // Inside a frame the main thread copies nothing.
    dest->Clear();
    // The copy between the frame's start and end is dropped, not put off, so dest is still clear
    // after the frame has ended.
    BeginFrame();
    source->CopyPixels(0, 0, nullptr, dest);
    EndFrame();
    EXPECT_EQ(ReadTexels(*dest)[0], 0u);
}

// A render target is drawn into: a copy cannot write its pixels and says so instead of leaving it as it was in
// silence.
TEST_F(TextureGlTest, ACopyIntoARenderTargetIsRefusedWithALogLine) {
    TS50::testing::TestLog log;
    std::shared_ptr<TTexture> source = TTexture::Create(4, 1, true, 0);
    FillTexels(*source, {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u});
    std::shared_ptr<TTexture> target = TTexture::Create(4, 1, true, 1);
    // Taken before the copy, because the test asks that the target be unchanged and not that it
    // hold a certain colour.
    const std::vector<std::uint32_t> before = ReadTexels(*target);
    source->CopyPixels(0, 0, nullptr, target);
    EXPECT_EQ(ReadTexels(*target), before);
    EXPECT_NE(log.Text().find("is a render target, drawn into and never written by a copy"), std::string::npos)
        << log.Text();
}

TEST_F(TextureGlTest, OnlyDefaultPoolUploadsWaitForTheRendererLock) {
    // Managed storage is guarded by the device, so a loader thread fills it while the main thread draws; dynamic
    // storage is lost in a device reset, so its upload waits for the renderer lock.
    TDxTextureData managed, dynamic;
    managed.flags = TTextureData::kAlpha;
    dynamic.flags = TTextureData::kAlpha | TTextureData::kDynamic;
    // Both storages are created before the renderer lock is taken, so that the uploads alone are
    // measured against it.
    ASSERT_TRUE(managed.Create(4, 4, false));
    ASSERT_TRUE(dynamic.Create(4, 4, false));
    const std::vector<std::uint32_t> texels(16, 0xFF102030u);
    auto upload = [&texels](TDxTextureData& data) {
        // The async policy forces a thread of its own. A deferred task would run inside get on the
        // thread that holds the lock and would show nothing about waiting.
        return std::async(std::launch::async, [&texels, &data] {
            return data.WritePixels(4, 4, reinterpret_cast<const std::uint8_t*>(texels.data()));
        });
    };

    TMutex* lock = GetRendererLock();
    ASSERT_TRUE(lock && lock->Lock(-1));
    std::future<bool> managedDone = upload(managed);
    std::future<bool> dynamicDone = upload(dynamic);
    // The ten seconds are only an upper bound, since the wait ends as soon as the upload does. The
    // 100 milliseconds for the dynamic one are spent in full when it is blocked as expected.
    const bool managedRan = managedDone.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    const bool dynamicWaited = dynamicDone.wait_for(std::chrono::milliseconds(100)) == std::future_status::timeout;
    // Released before any check and before get: the dynamic upload can finish only once the lock
    // is free, and both get and the future's destructor would wait for it without end.
    lock->Unlock();
    EXPECT_TRUE(managedRan) << "the managed upload waited for the renderer lock";
    EXPECT_TRUE(dynamicWaited) << "the dynamic upload ran without the renderer lock";
    EXPECT_TRUE(managedDone.get());
    EXPECT_TRUE(dynamicDone.get());
    for (TDxTextureData* data : {&managed, &dynamic}) {
        std::uint32_t* pixels = nullptr;
        std::int32_t pitch = 0;
        ASSERT_TRUE(data->Lock(&pixels, &pitch, 1));
        // The last texel of the 4 x 4 picture. The pitch counts texels, not bytes, and may exceed
        // the width, so rows are stepped by it.
        EXPECT_EQ(pixels[3 * pitch + 3], 0xFF102030u);
        data->Unlock();
    }
}

// Pictures the loader has finished reach the device at the start of frames, a frame's share at a time, so that
// their first draw pays no upload.
TEST_F(TextureGlTest, LoadedTexturesReachTheDeviceBeforeTheirFirstDraw) {
    // A quarter of a frame's share each, which the device storage made for it counts twice: two fit in one
    // frame, the third waits for the next.
    constexpr std::uint32_t kSide = 512, kRows = TSurfaceTexture::kUploadBytesPerFrame / 4 / (kSide * 4);
    const std::uint32_t colors[] = {0xFFC02010u, 0xFF10C020u, 0xFF2010C0u};
    for (int i = 0; i < 3; ++i)
        WritePngFile("assets/pics/wide" + std::to_string(i) + ".png", kSide, kRows,
                     std::vector<std::uint32_t>(std::size_t{kSide} * kRows, colors[i]));
    Mount();
    std::vector<std::shared_ptr<TTexture>> textures;
    for (int i = 0; i < 3; ++i) textures.push_back(TTexture::Get(("pics/wide" + std::to_string(i)).c_str()));
    // All three are decoded before the first frame, so the upload counts below depend on the share
    // per frame and not on how fast the loader is.
    for (const auto& texture : textures) {
        ASSERT_NE(texture, nullptr);
        texture->LoadNow();
        ASSERT_EQ(texture->GetLoadState(), kAssetLoaded);
    }
    auto* gl = static_cast<host::GlDevice*>(device_);
    // The counter runs for the whole life of the device, so the checks use differences from this
    // point.
    const std::uint64_t before = gl->TextureUploads();

    // An empty frame is enough: the uploads belong to the frame's start and need no draw to set
    // them off.
    BeginFrame();
    EndFrame();
    EXPECT_EQ(gl->TextureUploads() - before, 2u) << "one frame's share of the loaded pictures";
    BeginFrame();
    // Read before anything is drawn, which places the third upload at the frame's start and not in
    // a draw.
    EXPECT_EQ(gl->TextureUploads() - before, 3u) << "the rest at the start of the next frame";
    // At 1/16 scale each picture is 32 pixels wide, and they start at x 8, 48 and 88. The probes
    // at 16, 56 and 96 are therefore eight pixels inside each one.
    for (int i = 0; i < 3; ++i)
        textures[i]->Draw(
            TDrawSpec(TVec2(8.0f + 40.0f * static_cast<float>(i), 8.0f), 1.0f, 1.0f / 16.0f, TDrawSpec::kAnchor));
    const auto pixels = EndFrame();
    EXPECT_EQ(gl->TextureUploads() - before, 3u) << "a first draw uploaded again";
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(RgbNear(At(pixels, 16 + 40 * i, 10), colors[i] & 0xFFFFFFu));
}

// The loader thread loads textures under their own names while the main thread reads those names (the atlas work
// and the statistics do): a ThreadSanitizer build reports any write of the name during the load.
TEST_F(TextureGlTest, NamesStayReadableWhileTheLoaderThreadLoads) {
    constexpr int kTextures = 24;
    for (int i = 0; i < kTextures; ++i) {
        WritePngFile("assets/pictures/p" + std::to_string(i) + ".png", 4, 4,
                     std::vector<std::uint32_t>(16, 0xFF306090u));
    }
    Mount();
    std::vector<std::shared_ptr<TTexture>> textures;
    for (int i = 0; i < kTextures; ++i) {
        // The false leaves the load to the loader thread; with true it would be finished here and
        // no name would be read during it.
        textures.push_back(TSurfaceTexture::LoadFromFile(("pictures/p" + std::to_string(i) + ".png").c_str(), false));
        ASSERT_NE(textures.back(), nullptr);
    }
    // Repeats until a whole pass finds no texture waiting. A failed load must not pass unnoticed,
    // so the states are checked once more after the loop.
    for (bool loading = true; loading;) {
        loading = false;
        for (int i = 0; i < kTextures; ++i) {
            EXPECT_EQ(textures[i]->GetName(), TString(("pictures/p" + std::to_string(i) + ".png").c_str()));
            // Once one texture is found waiting, the states of the later ones are skipped for this
            // pass, but every name is still read, and that is what has to overlap with the
            // loading.
            loading = loading || textures[i]->GetLoadState() == kAssetNotLoaded;
        }
    }
    for (const auto& texture : textures) EXPECT_EQ(texture->GetLoadState(), kAssetLoaded);
}

TEST_F(TextureGlTest, SavedPngLoadsBackTheSamePixels) {
    std::shared_ptr<TTexture> texture = TTexture::Create(3, 2, true, 0);
    // Holds full, partial and zero alpha. The colour under zero alpha, 0x00778899, has to survive
    // the file as well, so saving may not premultiply or blank it.
    const std::vector<std::uint32_t> texels = {0xFF112233u, 0x80445566u, 0x00778899u,
                                               0xFFAABBCCu, 0x10DDEEFFu, 0xFF000000u};
    FillTexels(*texture, texels);
    const TString file = "user:saved.png";
    ASSERT_TRUE(texture->Save(file, 1.0f));
    std::uint8_t* pixels = nullptr;
    std::uint32_t w = 0, h = 0;
    ASSERT_TRUE(ReadPng(file, &pixels, &w, &h, nullptr));
    EXPECT_EQ(std::vector<std::uint32_t>(reinterpret_cast<std::uint32_t*>(pixels),
                                         reinterpret_cast<std::uint32_t*>(pixels) + 6),
              texels);
    // The decoder hands the buffer over to the caller, and it goes back through its matching
    // function, after the comparison has read it.
    FreeDecodedPixels(pixels, file);

    // The last extension decides, so this is written as a JPEG although .png occurs in the name.
    // As with loading, upper case is not recognised.
    EXPECT_TRUE(texture->Save("user:shot.png.jpg", 0.9f));
    EXPECT_FALSE(texture->Save("user:shot.JPG", 0.9f));
    EXPECT_TRUE(file_test::LogContains("TSurfaceTexture::Save only supports .jpg and .png files"));
}

TEST_F(TextureGlTest, RenderTargetsLockReadOnlyAndClearThroughTheRenderer) {
    std::shared_ptr<TTexture> target = TTexture::Create(4, 4, true, 1);
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(target->IsRenderTarget());
    std::uint32_t* pixels = nullptr;
    std::int32_t pitch = 0;
    // Only the reading mode, 1, is open to a render target. Modes 0 and 2, which ordinary textures
    // accept, are refused without leaving a lock behind, as the successful lock further down
    // needs.
    EXPECT_FALSE(target->Lock(&pixels, &pitch, 0));
    EXPECT_FALSE(target->Lock(&pixels, &pitch, 2));

    // The device's clear hits whatever target is bound, so it must stand between these two calls;
    // outside them it would fill the back buffer.
    ASSERT_TRUE(renderer_->BeginRenderTarget(target));
    ASSERT_EQ(device_->Clear(0, nullptr, host::D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0), host::D3D_OK);
    renderer_->EndRenderTarget();
    ASSERT_TRUE(target->Lock(&pixels, &pitch, 1));
    EXPECT_FALSE(target->Lock(&pixels, &pitch, 1)) << "a second lock is refused";
    EXPECT_EQ(pixels[0], 0xFF00FF00u);
    target->Unlock();

    // Comes after Unlock and is read back through a new lock. The green from before makes a clear
    // that did nothing visible.
    target->Clear();
    EXPECT_EQ(ReadTexels(*target), std::vector<std::uint32_t>(16, 0u));
}

TEST_F(TextureGlTest, CreatedTexturesHaveKeysOfTheirOwnThatLeaveWithThem) {
    std::shared_ptr<TTexture> a = TTexture::Create(2, 2, false, 0);
    std::shared_ptr<TTexture> b = TTexture::Create(2, 2, false, 0);
    const TString keyA = static_cast<TSurfaceTexture&>(*a).MakeCacheKey();
    const TString keyB = static_cast<TSurfaceTexture&>(*b).MakeCacheKey();
    EXPECT_NE(keyA, keyB);
    // The cache serves the texture without keeping it alive: dropping the only reference below
    // removes the entry, so a key never leads to a texture its users have let go.
    EXPECT_EQ(manager_->FindAsset(keyA), a);
    const std::size_t before = manager_->GetCacheSize();
    a.reset();
    EXPECT_EQ(manager_->GetCacheSize(), before - 1);
    EXPECT_EQ(TSurfaceTexture::Create(2, 2, false, 0, true, true) != nullptr, true);
    EXPECT_EQ(manager_->GetCacheSize(), before - 1) << "unregistered textures stay out of the cache";
}

TEST_F(TextureGlTest, StorageTheDeviceRefusesFailsTheLoad) {
    WritePngFile("assets/pics/quad.png", 2, 2, kQuadTexels);
    Mount();
    // The fault hits one creation call and is then used up, which is why it is armed again for the
    // second case.
    device_->FailNext(host::DeviceFault::kCreateTexture, host::D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(TSurfaceTexture::LoadFromFile("pics/quad.png", true), nullptr);
    EXPECT_TRUE(file_test::LogContains("DX Error"));
    // The same refusal on the direct path: with no file involved, Create reports the failure as
    // null.
    device_->FailNext(host::DeviceFault::kCreateTexture, host::D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(TTexture::Create(4, 4, true, 0), nullptr);
}

// Drives the loss and reset sequence of the device framework.
void LoseAndRestore(TextureGlTest* test, host::DeviceBase* device, TRendererImpl* impl, TAssetManager* manager,
                    host::D3DPRESENT_PARAMETERS* params, const std::function<void()>& whileLost) {
    // From here the device refuses frames, and the renderer must say so through BeginDraw instead
    // of drawing.
    device->InjectDeviceLost(true);
    EXPECT_FALSE(TRenderer::Instance()->BeginDraw());
    impl->OnDeviceEvent(4);
    // Direct3D 9 refuses a reset while default pool resources exist, so every asset lets go of its
    // storage first. The hook runs after that, when textures exist without any storage.
    manager->ReleaseAll();
    whileLost();
    // The platform's reset callback runs after the device's reset.
    ASSERT_EQ(device->Reset(params), host::D3D_OK);
    impl->OnDeviceEvent(1);
    // Assets get their storage back only once the device has been reset and the renderer told so;
    // the renderer's last event follows after them.
    manager->RestoreAll();
    TRenderer::Instance()->SetOption("initcache", "1");
    impl->OnDeviceEvent(0);
    (void)test;
}

TEST_F(TextureGlTest, TexturesComeBackAfterADeviceLoss) {
    WritePngFile("assets/pics/quad.png", 2, 2, kQuadTexels);
    Mount();
    std::shared_ptr<TTexture> file = TSurfaceTexture::LoadFromFile("pics/quad.png", true);
    std::shared_ptr<TTexture> created = TTexture::Create(2, 2, true, 0);
    std::shared_ptr<TTexture> dynamic = TTexture::Create(2, 2, true, 2);
    FillTexels(*created, kQuadTexels);
    std::shared_ptr<TTexture> loadedWhileLost;

    LoseAndRestore(this, device_, impl_, manager_.get(), &params_, [&] {
        // A texture without storage reads back as an empty list, which differs from a cleared one
        // that gives four zeros.
        EXPECT_EQ(ReadTexels(*file), std::vector<std::uint32_t>()) << "no storage while lost";
        // The option in the name serves as a marker: it must still hold after the reset, which the
        // check of IsNoRotate below confirms.
        loadedWhileLost = TSurfaceTexture::LoadFromFile("pics/quad.png?norotate", true);
        EXPECT_NE(loadedWhileLost, nullptr) << "a load while the device is lost is kept for the reset";
    });

    // The reset brings back the storage but not yet the file's pixels, so both loads are completed
    // before reading.
    file->LoadNow();
    loadedWhileLost->LoadNow();
    EXPECT_EQ(ReadTexels(*file), kQuadTexels) << "reloaded from its file";
    EXPECT_EQ(ReadTexels(*loadedWhileLost), kQuadTexels);
    EXPECT_TRUE(loadedWhileLost->IsNoRotate());
    EXPECT_EQ(ReadTexels(*created), std::vector<std::uint32_t>(4, 0u)) << "created storage comes back cleared";
    // Only the count is checked for the dynamic texture: it has storage again, and its content is
    // left open.
    EXPECT_EQ(ReadTexels(*dynamic).size(), 4u);
    const auto pixels = DrawAt(*file, 16, 16, 16.0f);
    EXPECT_TRUE(RgbNear(At(pixels, 40, 40), 0xFFFF00, kFiltered));
}

// The kinds that keep their pixels come back with them; the others come back cleared, as checked above.
TEST_F(TextureGlTest, TexturesThatKeepTheirPixelsComeBackWithThemAfterADeviceLoss) {
    const struct {
        int kind;
        const char* what;
    } kinds[] = {{4, "keeps its pixels"}, {5, "dynamic, keeps its pixels"}};
    std::vector<std::shared_ptr<TTexture>> textures;
    for (const auto& k : kinds) {
        textures.push_back(TTexture::Create(2, 2, true, k.kind));
        ASSERT_NE(textures.back(), nullptr) << k.what;
        FillTexels(*textures.back(), kQuadTexels);
    }
    // Nothing is refilled or reloaded between the loss and the checks, so the right texels can
    // only come from what the textures kept themselves.
    LoseAndRestore(this, device_, impl_, manager_.get(), &params_, [] {});
    for (std::size_t i = 0; i < textures.size(); ++i) {
        EXPECT_EQ(ReadTexels(*textures[i]), kQuadTexels) << kinds[i].what;
        const auto pixels = DrawAt(*textures[i], 16, 16, 16.0f);
        EXPECT_TRUE(RgbNear(At(pixels, 40, 40), 0xFFFF00, kFiltered)) << kinds[i].what << " draws its pixels";
    }
}

// The reset puts the device's transforms back to identity: the first frame after it must send the 2D projection
// again, though the frame before the loss had set it.
TEST_F(TextureGlTest, FrameDrawnAfterAPresentedFrameAndADeviceResetShowsItsTexture) {
    std::shared_ptr<TTexture> texture = TTexture::Create(2, 2, true, 4);
    ASSERT_NE(texture, nullptr);
    FillTexels(*texture, kQuadTexels);
    const auto before = DrawAt(*texture, 16, 16, 16.0f);
    // Makes sure the picture was right before the loss, so that a wrong one afterwards points to
    // the reset.
    ASSERT_TRUE(RgbNear(At(before, 40, 40), 0xFFFF00, kFiltered));
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), host::D3D_OK);
    // The texture is of kind 4 and brings its own pixels back, which leaves the renderer's state
    // as the thing under test.
    LoseAndRestore(this, device_, impl_, manager_.get(), &params_, [] {});
    const auto after = DrawAt(*texture, 16, 16, 16.0f);
    EXPECT_TRUE(RgbNear(At(after, 24, 24), 0xFF0000, kFiltered));
    EXPECT_TRUE(RgbNear(At(after, 40, 40), 0xFFFF00, kFiltered));
    EXPECT_TRUE(RgbNear(At(after, 60, 60), kBackground));
}

TEST_F(TextureGlTest, FormatsAreChosenFromWhatTheAdapterAccepts) {
    // The chosen formats belong to the class and not to one texture: they apply to every texture
    // created afterwards, so each change of support has to be followed by a new choice.
    EXPECT_TRUE(TDxTextureData::ChooseFormats(host_.d3d, 0, host::D3DDEVTYPE_HAL, host::D3DFMT_X8R8G8B8));
    EXPECT_EQ(TDxTextureData::GetAlphaFormat(), host::D3DFMT_A8R8G8B8);
    EXPECT_EQ(TDxTextureData::GetOpaqueFormat(), host::D3DFMT_X8R8G8B8);
    adapter_->SetSupport(host::Adapter::Use::kTexture, host::D3DFMT_A8R8G8B8, false);
    EXPECT_TRUE(TDxTextureData::ChooseFormats(host_.d3d, 0, host::D3DDEVTYPE_HAL, host::D3DFMT_X8R8G8B8));
    EXPECT_NE(TDxTextureData::GetAlphaFormat(), host::D3DFMT_A8R8G8B8);
    std::shared_ptr<TTexture> converted = TTexture::Create(2, 1, true, 0);
    ASSERT_NE(converted, nullptr);
    // Every channel is either 0 or 0xFF. Such values survive a format with fewer bits per channel
    // exactly, so the test need not know which one was chosen.
    FillTexels(*converted, {0xFF0000FFu, 0x00FF0000u});
    EXPECT_EQ(ReadTexels(*converted), (std::vector<std::uint32_t>{0xFF0000FFu, 0x00FF0000u}));
    adapter_->SetSupport(host::Adapter::Use::kTexture, host::D3DFMT_A8R8G8B8, true);

    for (host::D3DFORMAT f : {host::D3DFMT_X8R8G8B8, host::D3DFMT_X8B8G8R8, host::D3DFMT_R8G8B8, host::D3DFMT_R5G6B5,
                              host::D3DFMT_X1R5G5B5, host::D3DFMT_X4R4G4B4})
        adapter_->SetSupport(host::Adapter::Use::kTexture, f, false);
    // The alpha format is supported again at this point, so the failure shows that a usable opaque
    // format is required as well.
    EXPECT_FALSE(TDxTextureData::ChooseFormats(host_.d3d, 0, host::D3DDEVTYPE_HAL, host::D3DFMT_X8R8G8B8));
    for (host::D3DFORMAT f : {host::D3DFMT_X8R8G8B8, host::D3DFMT_X8B8G8R8, host::D3DFMT_R8G8B8, host::D3DFMT_R5G6B5,
                              host::D3DFMT_X1R5G5B5, host::D3DFMT_X4R4G4B4})
        adapter_->SetSupport(host::Adapter::Use::kTexture, f, true);
    // Chooses again after the support is back, so that the class does not keep the result of the
    // failed choice for later textures.
    TDxTextureData::ChooseFormats(host_.d3d, 0, host::D3DDEVTYPE_HAL, host::D3DFMT_X8R8G8B8);
}

// Programs compiled afresh, as on a first run: what Mesa's on-disk shader cache (kept apart per CPU count) hands
// back can draw differently from a fresh compile, which would then go untested.
class FreshShaderTextureGlTest : public TextureGlTest {
    // Set before SetUp makes the device, put back after TearDown.
    test_support::ScopedEnv freshCompile_{"MESA_SHADER_CACHE_DISABLE", "true"};
};

// Opaque drawing takes the colour from the texture times the vertices and the alpha from the vertices alone; the
// picture must come out the same on every frame, not just the first.
TEST_F(FreshShaderTextureGlTest, TexturesTimesVertexColourDrawTheirTexelsOnEveryFrame) {
    for (int kind : {0, 2}) {
        std::shared_ptr<TTexture> texture = TTexture::Create(2, 2, true, kind);
        ASSERT_NE(texture, nullptr);
        FillTexels(*texture, kQuadTexels);
        // The texture is made and filled once per kind, so the second and third frames draw from
        // storage that is already on the device.
        for (int frame = 0; frame < 3; ++frame) {
            const auto pixels = DrawAt(*texture, 16, 16, 16.0f);
            EXPECT_TRUE(RgbNear(At(pixels, 24, 24), 0xFF0000, kFiltered)) << "kind " << kind << ", frame " << frame;
            EXPECT_TRUE(RgbNear(At(pixels, 40, 24), 0x00FF00, kFiltered)) << "kind " << kind << ", frame " << frame;
            EXPECT_TRUE(RgbNear(At(pixels, 24, 40), 0x0000FF, kFiltered)) << "kind " << kind << ", frame " << frame;
            EXPECT_TRUE(RgbNear(At(pixels, 40, 40), 0xFFFF00, kFiltered)) << "kind " << kind << ", frame " << frame;
        }
    }
}

// A picture of two halves, red above and blue below, bigger than a frame's upload share.
class TextureBandUploadTest : public TextureGlTest {
protected:
    static constexpr std::uint32_t kSide = 1024, kRows = 512, kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu;
    static_assert(std::size_t{kSide} * kRows * 4 > TSurfaceTexture::kUploadBytesPerFrame, "spans several frames");

    static std::vector<std::uint32_t> Halves() {
        // 1024 x 512 is 524288 texels. The fill starts at 262144, which is the beginning of row
        // 256, so the colours meet exactly halfway down.
        std::vector<std::uint32_t> texels(std::size_t{kSide} * kRows, kRed);
        std::fill(texels.begin() + texels.size() / 2, texels.end(), kBlue);
        return texels;
    }
    // Writes the picture's file and loads it.
    std::shared_ptr<TTexture> LoadHalves() {
        WritePngFile("assets/pics/halves.png", kSide, kRows, Halves());
        Mount();
        std::shared_ptr<TTexture> texture = TTexture::Get("pics/halves");
        // A failed lookup is passed on as null, so callers check the result before using it.
        if (texture) texture->LoadNow();
        return texture;
    }
    // Draws the texture at 1/16 scale at (8, 8) in the current frame, ends it, and checks both halves.
    void ExpectHalvesDrawn(TTexture& texture, const char* what) {
        // At 1/16 the picture is 64 x 32 pixels from (8, 8) to (72, 40), and the colours meet at y
        // 24. The probes at y 12 and 36 lie well inside each half. The caller must have begun the
        // frame, since EndFrame closes it here.
        texture.Draw(TDrawSpec(TVec2(8.0f, 8.0f), 1.0f, 1.0f / 16.0f, TDrawSpec::kAnchor));
        const auto pixels = EndFrame();
        EXPECT_TRUE(RgbNear(At(pixels, 40, 12), kRed & 0xFFFFFFu)) << what << ": top half";
        EXPECT_TRUE(RgbNear(At(pixels, 40, 36), kBlue & 0xFFFFFFu)) << what << ": bottom half";
    }
    host::GlDevice* Gl() { return static_cast<host::GlDevice*>(device_); }
};

// The frame that makes the device storage (which costs about as much as sending it) sends none of its rows;
// then each frame sends a share.
TEST_F(TextureBandUploadTest, FrameStartsSendNoMoreThanTheirShareAndALargeTextureTakesSeveralFrames) {
    std::shared_ptr<TTexture> texture = LoadHalves();
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(texture->GetLoadState(), kAssetLoaded);
    const std::uint64_t levelsBefore = Gl()->TextureUploads(), bytesBefore = Gl()->TextureBytesUploaded();
    const std::size_t total = std::size_t{kSide} * kRows * 4;
    // One frame for making the storage, plus the total divided by the share and rounded up. A
    // picture of two and a half shares would take 1 + 3 = 4 frames.
    const std::size_t frames =
        1 + (total + TSurfaceTexture::kUploadBytesPerFrame - 1) / TSurfaceTexture::kUploadBytesPerFrame;
    for (std::size_t frame = 1; frame <= frames; ++frame) {
        const std::uint64_t bytes = Gl()->TextureBytesUploaded();
        BeginFrame();
        EndFrame();
        const std::uint64_t sent = Gl()->TextureBytesUploaded() - bytes;
        if (frame == 1) {
            EXPECT_EQ(sent, 0u) << "the frame that made the storage";
        }
        EXPECT_LE(sent, TSurfaceTexture::kUploadBytesPerFrame) << "frame " << frame;
        // The upload counter moves only when the whole picture has arrived, so it stays put
        // through the partial frames while the byte counter climbs.
        EXPECT_EQ(Gl()->TextureUploads() - levelsBefore, frame == frames ? 1u : 0u) << "frame " << frame;
    }
    // The sum is 1024 x 512 x 4 = 2097152 bytes; more would mean that bands overlap, less that
    // rows were left out.
    EXPECT_EQ(Gl()->TextureBytesUploaded() - bytesBefore, total) << "every row sent once";
    BeginFrame();
    ExpectHalvesDrawn(*texture, "after its last band");
    EXPECT_EQ(Gl()->TextureBytesUploaded() - bytesBefore, total) << "the draw sent nothing again";
}

TEST_F(TextureBandUploadTest, DrawOfATextureWhoseBandsAreUnderWayShowsTheWholePicture) {
    std::shared_ptr<TTexture> texture = LoadHalves();
    ASSERT_NE(texture, nullptr);
    // This first frame only makes the storage, so that the next one starts sending rows.
    BeginFrame();
    EndFrame();
    const std::uint64_t bytesBefore = Gl()->TextureBytesUploaded();
    BeginFrame();
    ASSERT_GT(Gl()->TextureBytesUploaded(), bytesBefore) << "the frame start sent a band";
    // Half the picture is 1048576 bytes. As long as no more than that was sent, the blue half
    // cannot be on the device yet, and the draw has to complete it itself for the lower probe to
    // pass.
    ASSERT_LE(Gl()->TextureBytesUploaded() - bytesBefore, std::size_t{kSide} * kRows * 2) << "not the lower half";
    ExpectHalvesDrawn(*texture, "drawn mid-upload");
    EXPECT_EQ(Gl()->TextureBytesUploaded() - bytesBefore, std::size_t{kSide} * kRows * 4)
        << "the draw sent the rest, once";
}

// A loss while bands are under way drops them with the device texture: the picture comes back whole, from its
// file or, for the kinds that keep their pixels, from the kept copy. Each kind on a device of its own.
class TextureBandUploadLossTest : public TextureBandUploadTest, public ::testing::WithParamInterface<int> {};

TEST_P(TextureBandUploadLossTest, DeviceLossWithAnUploadUnderWayLeavesThePictureCorrectAfterTheReset) {
    std::shared_ptr<TTexture> texture = LoadHalves();
    // Kind 0 keeps the texture loaded from the file. The other kinds replace it with one filled by
    // hand, which has no file to be reloaded from.
    if (GetParam() != 0) {
        texture = TTexture::Create(kSide, kRows, true, GetParam());
        ASSERT_NE(texture, nullptr);
        FillTexels(*texture, Halves());
        // The queue takes the surface texture itself, hence the resolve step. Filling alone is not
        // relied on to queue it.
        TSurfaceTexture::QueueUpload(ResolveSurfaceTexture(texture));  // as an atlas queues its written pages
    }
    ASSERT_NE(texture, nullptr);
    // Two frames, each presented: the first makes the storage, the second sends a band.
    const std::uint64_t bytes = Gl()->TextureBytesUploaded();
    for (int frame = 0; frame < 2; ++frame) {
        BeginFrame();
        EndFrame();
        ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), host::D3D_OK);
    }
    // Together these two checks pin the loss to the middle of the upload: some rows have been sent
    // but not all 2097152 bytes. Otherwise the test could pass without meeting the case it is
    // about.
    ASSERT_GT(Gl()->TextureBytesUploaded(), bytes);
    ASSERT_LT(Gl()->TextureBytesUploaded() - bytes, std::size_t{kSide} * kRows * 4) << "under way at the loss";
    LoseAndRestore(this, device_, impl_, manager_.get(), &params_, [] {});
    // Drawn in the very first frame, with no empty frames to let the bands catch up, so the draw
    // must supply whatever is still missing.
    BeginFrame();
    ExpectHalvesDrawn(*texture, "at the first frame after the reset");
    // The second frame checks that the picture stays whole after another frame start, where queued
    // uploads are carried on.
    BeginFrame();
    ExpectHalvesDrawn(*texture, "a frame later");
}

// 0: loaded from a file; 4: keeps its pixels; 5: dynamic, keeps its pixels.
INSTANTIATE_TEST_SUITE_P(Kinds, TextureBandUploadLossTest, ::testing::Values(0, 4, 5));

}  // namespace
}  // namespace TS50::testing
