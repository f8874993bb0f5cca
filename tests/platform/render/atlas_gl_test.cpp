/*
 * Tests texture atlases on a real GL-backed device, from packing and background building to
 * drawing and recovery after a device loss. Pictures carry a computed pattern, so a test can work
 * out the colour expected at each texel and compare it with a page, a saved PNG or a drawn frame.
 * PageSpot links the two sides by mapping a picture's texel to its place on the page, turned or
 * not. Tests about ordering install a loader hook and use Steps to hold one thread until the other
 * has got to a named point. Files have to be written and registered before an atlas or texture
 * asks for them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/asset/assetmanager.h"
#include "core/asset/loader.h"
#include "core/file/filenames.h"
#include "core/image/imagecodec.h"
#include "core/image/imagefile.h"
#include "core/image/imagestream.h"
#include "core/render/animatedtexture.h"
#include "core/render/drawcache.h"
#include "core/render/effect.h"
#include "core/render/surfacetexture.h"
#include "core/render/textureatlas.h"
#include "host/d3d9/devicebase.h"
#include "host/os/clock.h"
#include "host/video/glwindow.h"
#include "platform/render/dxtexturedata.h"
#include "tests/core/file/filetestsupport.h"
#include "tests/host/d3d9/readback.h"
#include "tests/platform/render/rendertest.h"
#include "tests/platform/render/texturetest.h"

namespace TS50::testing {
namespace {

// An opaque colour per picture and texel that differs from its neighbours', so a shift by one texel shows.
std::uint32_t Texel(int picture, std::uint32_t x, std::uint32_t y) {
    // The + 1 keeps picture 0 from dropping out of the hash: without it, texel (0, 0) of that
    // picture would hash to zero and come out plain black.
    std::uint32_t h = x * 73856093u ^ y * 19349663u ^ static_cast<std::uint32_t>(picture + 1) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // Alpha is forced to full, so an opaque draw or a PNG round trip can be compared with the
    // colour directly.
    return 0xFF000000u | (h & 0x00FFFFFFu);
}

// A picture to write to disk. Its index in the list is also the picture number given to Texel, so
// checks have to use the same order as WritePictures.
struct Picture {
    std::string name;
    std::uint32_t width, height;
};

// Named steps that the loader thread and the test wait for each other on. Steps order the test, never time it:
// the bound only turns a step that never comes into a failure instead of a hang.
class Steps {
public:
    // A step stays reached for good, so an Await that comes after it returns at once, and reaching
    // it twice changes nothing.
    void Reach(const std::string& step) {
        std::lock_guard<std::mutex> lock(mMutex);
        mReached.insert(step);
        mChanged.notify_all();
    }
    // False when the step was not reached within a bound far above any run's need.
    bool Await(const std::string& step) {
        std::unique_lock<std::mutex> lock(mMutex);
        // The predicate is checked before sleeping and after each wakeup, so neither an early
        // Reach nor a spurious wakeup gives a wrong answer.
        return mChanged.wait_for(lock, std::chrono::seconds(180), [&] { return mReached.count(step) > 0; });
    }
    bool Reached(const std::string& step) {
        std::lock_guard<std::mutex> lock(mMutex);
        return mReached.count(step) > 0;
    }

private:
    // Guards mReached, which the loader thread and the test thread both use.
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::set<std::string> mReached;
};

// The texture fixture; pictures are written under "assets/" before Mount.
class AtlasGlTest : public TextureGlTest {
protected:
    void TearDown() override {
        // A failed ASSERT leaves a test early with its hook still installed, and hooks refer to
        // that test's local variables, so the hook is cleared before the fixture shuts down.
        TLoader::SetTestHook(nullptr);
        // Takes back an injected failure with a count of zero; otherwise the million failures
        // armed by the page creation test would still be pending during shutdown.
        if (device_) device_->FailNext(host::DeviceFault::kCreateTexture, host::D3D_OK, 0);
        TextureGlTest::TearDown();
    }

    // As the renderer does when the device goes: no new work, then the work lock once the item in hand gives way
    // (the test's hook holds it at a yield until the step "loss begun").
    TLoader* StopLoaderForALoss(Steps& steps) {
        TLoader* loader = manager_->GetLoader();
        // Loading is switched off before the step is reached. In the other order the hook could
        // let the loader go while it was still enabled, and it might carry on instead of giving
        // way. The caller has to enable it again and call UnlockWork.
        EXPECT_TRUE(loader->ExchangeEnabled(false));
        steps.Reach("loss begun");
        loader->LockWork();
        return loader;
    }

    // Waits, as the main thread would between frames, until the loader has ended the build.
    static void AwaitBuild(const TTextureAtlas& atlas) {
        // Sleeps at least 20 seconds in total before giving up. The ASSERT below leaves just this
        // helper, so callers still check the load state themselves.
        for (int i = 0; i < 20000 && atlas.GetLoadState() == kAssetNotLoaded; ++i) host::SleepMs(1);
        ASSERT_NE(atlas.GetLoadState(), kAssetNotLoaded) << "the build did not end";
    }

    // Writes each picture as a PNG of its Texel pattern under "assets/" and registers the files.
    void WritePictures(const std::vector<Picture>& pictures) {
        // The index i becomes the picture number in Texel, which is how later checks know the
        // colours to expect.
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            const Picture& p = pictures[i];
            std::vector<std::uint32_t> texels;
            for (std::uint32_t y = 0; y < p.height; ++y)
                for (std::uint32_t x = 0; x < p.width; ++x) texels.push_back(Texel(static_cast<int>(i), x, y));
            TMemoryImageSink sink;
            ASSERT_TRUE(EncodePng(sink, p.name.c_str(), p.width, p.height, p.width * 4,
                                  reinterpret_cast<const std::uint8_t*>(texels.data())));
            Write("assets/" + p.name, std::string(sink.Bytes().begin(), sink.Bytes().end()));
        }
        // Registration comes after the last write so that lookups can find the new files. A test
        // that writes more files afterwards has to call it again.
        InitFileSystem();
    }

    // An unnamed atlas of the pictures, written and built in the background.
    std::shared_ptr<TTextureAtlas> BuildAtlasOf(const std::vector<Picture>& pictures) {
        // The files are on disk before the atlas is told their names, and the result may be loaded
        // or failed, so callers check its state.
        WritePictures(pictures);
        std::shared_ptr<TTextureAtlas> atlas = TTextureAtlas::Create("");
        for (const Picture& p : pictures) atlas->AddImage(p.name.c_str());
        BuildInBackground(*atlas);
        return atlas;
    }

    // Queues the build on the loader thread and waits for its end, as the main thread would between frames,
    // looking at what it has published so far as a loading screen might.
    static void BuildInBackground(TTextureAtlas& atlas) {
        // With false the build is queued and the call returns while it runs; tests that pass true
        // check the result straight afterwards.
        atlas.FinishAdding(false);
        std::size_t published = 0;
        for (int i = 0; i < 10000 && atlas.GetLoadState() == kAssetNotLoaded; ++i) {
            // Keeps the largest number of pages and proxies seen during the build. The final total
            // must not be lower, which would mean that something already published had been
            // withdrawn.
            published = std::max(published, atlas.GetPages().size() + atlas.GetProxies().size());
            host::SleepMs(1);
        }
        ASSERT_NE(atlas.GetLoadState(), kAssetNotLoaded) << "the build did not end";
        EXPECT_LE(published, atlas.GetPages().size() + atlas.GetProxies().size());
    }

    // Looks in the asset manager instead of calling TTexture::Get, so a picture without a proxy
    // gives null and the tests can assert its absence.
    static std::shared_ptr<TProxyTexture> Proxy(const std::string& name) {
        return std::static_pointer_cast<TProxyTexture>(
            AssetCast<TProxyTexture>(GetAssetManager()->FindAsset(TString(name.c_str()))));
    }

    std::vector<std::uint32_t> DrawFrame(const std::vector<std::pair<std::shared_ptr<TTexture>, TVec2>>& draws) {
        EXPECT_TRUE(renderer_->BeginDraw());
        EXPECT_EQ(device_->Clear(0, nullptr, host::D3DCLEAR_TARGET, kBackground, 1.0f, 0), host::D3D_OK);
        EXPECT_TRUE(renderer_->Begin2d());
        // Opaque blending makes a drawn pixel equal to the texel, whatever the background is.
        renderer_->Get2dEffect()->SetBlendMode(kBlendOpaque);
        for (const auto& [texture, at] : draws) texture->Draw(TDrawSpec(at, 1.0f, 1.0f, TDrawSpec::kAnchor));
        renderer_->End2d();
        renderer_->GetData()->GetDrawCache()->Flush();  // the frame's batched quads, before the read
        std::vector<std::uint32_t> pixels = ReadBackBuffer();
        renderer_->EndDraw(1);
        return pixels;
    }
};

// Where texel (x, y) of a picture lies on its page: turned pictures keep their top row in the left column,
// bottom to top.
void PageSpot(const TProxyTexture& proxy, std::uint32_t x, std::uint32_t y, std::uint32_t* px, std::uint32_t* py) {
    // The rectangle is the area taken on the page, so a turned 64x32 picture has one that is 32
    // wide and 64 high.
    const TRect& r = proxy.GetRect();
    // For a turned picture x runs up the page and y runs to the right. With left 10 and bottom 64,
    // texel (0, 0) lies at (10, 63) and texel (5, 2) at (12, 58).
    if (proxy.IsRotated()) {
        *px = static_cast<std::uint32_t>(r.left) + y;
        *py = static_cast<std::uint32_t>(r.bottom) - 1 - x;
    } else {
        *px = static_cast<std::uint32_t>(r.left) + x;
        *py = static_cast<std::uint32_t>(r.top) + y;
    }
}

// Checks the whole result of a build: each picture has a proxy of the right size, its rectangle
// lies inside a page and apart from the others, and its texels are there. The mix of wide, tall,
// tiny and large pictures makes the packer turn some of them.
TEST_F(AtlasGlTest, BuildPutsEveryPictureWithItsPixelsOnTheSavedPages) {
    const std::vector<Picture> pictures = {
        {"pics/a.png", 40, 40}, {"pics/b.png", 64, 16}, {"pics/c.png", 16, 64},  {"pics/d.png", 30, 50},
        {"pics/e.png", 50, 30}, {"pics/f.png", 8, 8},   {"pics/g.png", 100, 12}, {"pics/h.png", 12, 100},
        {"pics/i.png", 64, 32}, {"pics/j.png", 32, 64}, {"pics/k.png", 1, 1},    {"pics/l.png", 300, 200},
    };
    WritePictures(pictures);
    std::shared_ptr<TTextureAtlas> atlas = TTextureAtlas::Create("scene");
    for (const Picture& p : pictures) atlas->AddImage(p.name.c_str());
    EXPECT_EQ(atlas->GetProgress(), 0.0f) << "no progress before adding is finished";
    BuildInBackground(*atlas);
    ASSERT_EQ(atlas->GetLoadState(), kAssetLoaded);
    EXPECT_EQ(atlas->GetProgress(), 1.0f);
    // An atlas made with a name is registered under that name; unnamed ones get a key made from
    // their address.
    EXPECT_EQ(manager_->FindAsset("scene"), atlas);

    const auto& pages = atlas->GetPages();
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(atlas->GetProxies().size(), pictures.size());
    // Each page through a PNG file, as a person inspecting the atlas would see it.
    std::vector<std::vector<std::uint32_t>> saved;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const TString file = TString::Format("user:page%d.png", static_cast<int>(i));
        ASSERT_TRUE(pages[i]->Save(file, 1.0f));
        std::uint8_t* bytes = nullptr;
        std::uint32_t w = 0, h = 0;
        // ReadPng hands over a buffer that the caller has to free, so the texels are copied into
        // saved before FreePngPixels.
        ASSERT_TRUE(ReadPng(file, &bytes, &w, &h, nullptr));
        ASSERT_EQ(w, pages[i]->GetWidth());
        ASSERT_EQ(h, pages[i]->GetHeight());
        const auto* texels = reinterpret_cast<const std::uint32_t*>(bytes);
        // The decoded rows follow each other without padding, so w * h texels are the whole page
        // and a row starts at y * w.
        saved.emplace_back(texels, texels + std::size_t{w} * h);
        FreePngPixels(bytes);
    }

    bool anyRotated = false;
    std::vector<std::pair<std::size_t, TRect>> used;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const Picture& p = pictures[i];
        std::shared_ptr<TProxyTexture> proxy = Proxy(p.name);
        ASSERT_TRUE(proxy) << p.name << " has no proxy";
        EXPECT_EQ(TTexture::Get(p.name.c_str()), proxy) << "lookups of the picture answer the proxy";
        EXPECT_EQ(proxy->GetWidth(), p.width) << p.name;
        EXPECT_EQ(proxy->GetHeight(), p.height) << p.name;
        anyRotated |= proxy->IsRotated();
        // Finds which page the proxy points at. If none matches, page ends equal to pages.size()
        // and the assertion below stops the test before it is used as an index.
        std::size_t page = 0;
        while (page < pages.size() && pages[page] != proxy->GetTarget()) ++page;
        ASSERT_LT(page, pages.size()) << p.name << " stands for a page of another atlas";
        const TRect& r = proxy->GetRect();
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= int(pages[page]->GetWidth()) &&
                    r.bottom <= int(pages[page]->GetHeight()))
            << p.name;
        for (const auto& [otherPage, other] : used) {
            // Rectangles exclude their right and bottom edges, so neighbours may touch: one ending
            // at 40 and another starting at 40 are apart. Rectangles on different pages can't
            // collide.
            const bool apart = otherPage != page || r.right <= other.left || other.right <= r.left ||
                               r.bottom <= other.top || other.bottom <= r.top;
            EXPECT_TRUE(apart) << p.name << " overlaps another picture";
        }
        used.emplace_back(page, r);
        const std::uint32_t pageWidth = pages[page]->GetWidth();
        int wrong = 0;
        for (std::uint32_t y = 0; y < p.height; ++y) {
            for (std::uint32_t x = 0; x < p.width; ++x) {
                std::uint32_t px = 0, py = 0;
                PageSpot(*proxy, x, y, &px, &py);
                // Mismatches are counted and reported once per picture, since an assertion per
                // texel would flood the output: pics/l.png alone has 60,000.
                if (saved[page][py * pageWidth + px] != Texel(static_cast<int>(i), x, y)) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0) << p.name << (proxy->IsRotated() ? " (turned)" : "");
    }
    // If nothing were turned, the rotated branch of PageSpot would go unused and the check above
    // would prove less than it seems to.
    EXPECT_TRUE(anyRotated) << "the set is meant to turn at least one picture";
}

// Texels of the picture that differ from what its proxy's page holds.
int WrongTexels(const TProxyTexture& proxy, int picture) {
    // Reads the page through a lock, unlike the PNG route above, so it can also run in a loader
    // hook while a build is under way.
    TTexture& page = *proxy.GetTarget();
    std::uint32_t* pixels = nullptr;
    std::int32_t pitch = 0;
    // A page that can't be locked gives -1. Callers compare with 0, so this counts as a failure
    // too.
    if (!page.Lock(&pixels, &pitch, 1)) return -1;
    int wrong = 0;
    for (std::uint32_t y = 0; y < proxy.GetHeight(); ++y) {
        for (std::uint32_t x = 0; x < proxy.GetWidth(); ++x) {
            std::uint32_t px = 0, py = 0;
            PageSpot(proxy, x, y, &px, &py);
            // The pitch counts texels here, not bytes, and may be larger than the page width.
            if (pixels[py * static_cast<std::uint32_t>(pitch) + px] != Texel(picture, x, y)) ++wrong;
        }
    }
    page.Unlock();
    return wrong;
}

// Picture i is named pics/p<i>.png and has number i in Texel.
std::vector<Picture> NumberedPictures(int count, std::uint32_t width, std::uint32_t height) {
    std::vector<Picture> pictures;
    for (int i = 0; i < count; ++i) pictures.push_back({"pics/p" + std::to_string(i) + ".png", width, height});
    return pictures;
}

// A draw of a texture queued behind an atlas build waits for that texture, not for the build: the build lets
// it through at its next picture.
TEST_F(AtlasGlTest, DrawOfAQueuedTextureWaitsForItsOwnLoadNotForAnAtlasBuild) {
    // Numbers 0 to 5 go into the atlas. The two loose pictures get 6 and 7, which is why the pixel
    // check below asks for Texel(6, 8, 8).
    std::vector<Picture> pictures = NumberedPictures(6, 40, 30);
    pictures.push_back({"pics/plain.png", 16, 16});
    pictures.push_back({"pics/later.png", 16, 16});
    WritePictures(pictures);
    std::shared_ptr<TTextureAtlas> atlas = TTextureAtlas::Create("");
    for (int i = 0; i < 6; ++i) atlas->AddImage(pictures[i].name.c_str());

    Steps steps;
    std::mutex orderMutex;
    std::vector<std::string> order;
    std::atomic<const TAsset*> plainAsset{nullptr}, laterAsset{nullptr};
    // The loader thread reports item and yield events through this hook, while the drawing thread
    // reports its own waits. The order list therefore has a mutex and the asset pointers are
    // atomic.
    TLoader::SetTestHook([&](TLoader::TEvent event, const TAsset* asset) {
        if (event == TLoader::TEvent::kWaitStarted) return steps.Reach("draw waits");
        if (event == TLoader::TEvent::kWaitSleeps || event == TLoader::TEvent::kWaitEnded) return;  // the drawer
        const std::string who = asset == atlas.get()         ? "atlas"
                                : asset == plainAsset.load() ? "plain"
                                : asset == laterAsset.load() ? "later"
                                                             : "";
        // Once the drawn texture is in, the loader holds still until the draw has returned.
        if (steps.Reached("plain finished") && event != TLoader::TEvent::kItemFinished) steps.Await("drawn");
        // Yields and assets the test doesn't follow are not recorded, so order holds just the
        // starts and finishes of the three named items.
        if (who.empty() || event == TLoader::TEvent::kYield) return;
        const std::string what = who + (event == TLoader::TEvent::kItemStarted ? " started" : " finished");
        {
            std::lock_guard<std::mutex> lock(orderMutex);
            order.push_back(what);
        }
        steps.Reach(what);
        // Holds the build at its start until the draw is waiting. Otherwise a quick build could be
        // over before the draw began, and the test would show nothing.
        if (what == "atlas started") steps.Await("draw waits");
    });

    // The atlas is queued first, then later, then plain. In plain queue order the drawn texture
    // would come last, so finishing ahead of both shows that the wait moved it forward.
    atlas->FinishAdding(false);
    std::shared_ptr<TTexture> later = TTexture::Get("pics/later.png");
    laterAsset = later.get();
    std::shared_ptr<TTexture> plain = TTexture::Get("pics/plain.png");
    plainAsset = plain.get();
    ASSERT_TRUE(steps.Await("atlas started"));
    const auto pixels = DrawFrame({{plain, TVec2(0, 0)}});
    // Read before "drawn" is reached, while the loader is still held. Afterwards the build could
    // finish and the value would no longer tell what the draw had waited for.
    const std::int32_t atlasStateAfterDraw = atlas->GetLoadState();
    steps.Reach("drawn");
    AwaitBuild(*atlas);
    EXPECT_TRUE(steps.Await("later finished"));
    TLoader::SetTestHook(nullptr);
    std::vector<std::string> seen;
    {
        std::lock_guard<std::mutex> lock(orderMutex);
        seen = order;
    }

    EXPECT_EQ(plain->GetLoadState(), kAssetLoaded);
    EXPECT_TRUE(RgbNear(pixels[8 * kWidth + 8], Texel(6, 8, 8))) << "the draw shows the texture";
    EXPECT_EQ(atlasStateAfterDraw, kAssetNotLoaded) << "the draw waited for the whole atlas build";
    // A step that was never recorded gets the index seen.size(), so the comparisons below fail if
    // "plain finished" is missing.
    auto at = [&](const std::string& what) { return std::find(seen.begin(), seen.end(), what) - seen.begin(); };
    EXPECT_LT(at("plain finished"), at("atlas finished"));
    EXPECT_LT(at("plain finished"), at("later started"));
    EXPECT_EQ(atlas->GetLoadState(), kAssetLoaded);
    for (int i = 0; i < 6; ++i) {
        std::shared_ptr<TProxyTexture> proxy = Proxy(pictures[i].name);
        ASSERT_TRUE(proxy) << pictures[i].name;
        EXPECT_EQ(WrongTexels(*proxy, i), 0) << pictures[i].name;
    }
}

// The picture in hand gives way between bands of rows: a picture waited for meanwhile is loaded inside that
// decode, not after it.
TEST_F(AtlasGlTest, WaitedPictureLoadsInsideTheDecodeOfThePictureInHand) {
    // The first picture is 512 rows high so that its decode has bands to give way between; the
    // second is small and fits inside one of those pauses.
    const std::vector<Picture> pictures = {{"pics/long.png", 64, 512}, {"pics/wanted.png", 8, 8}};
    WritePictures(pictures);
    Steps steps;
    std::mutex orderMutex;
    std::vector<std::string> order;
    std::atomic<const TAsset*> longAsset{nullptr}, wantedAsset{nullptr};
    TLoader::SetTestHook([&](TLoader::TEvent event, const TAsset* asset) {
        if (event == TLoader::TEvent::kWaitStarted) return steps.Reach("waiting");
        const std::string who = asset == longAsset.load() ? "long" : asset == wantedAsset.load() ? "wanted" : "";
        // Once the wanted picture is in, the decode in hand holds still until the waiter has looked at it.
        if (who == "long" && event == TLoader::TEvent::kYield && steps.Reached("wanted finished"))
            steps.Await("looked");
        if (who.empty() || event == TLoader::TEvent::kYield || event == TLoader::TEvent::kWaitSleeps ||
            event == TLoader::TEvent::kWaitEnded)
            return;
        const std::string what = who + (event == TLoader::TEvent::kItemStarted ? " started" : " finished");
        {
            std::lock_guard<std::mutex> lock(orderMutex);
            order.push_back(what);
        }
        steps.Reach(what);
        // Just the start of the long picture is held. It waits until the main thread is inside
        // LoadNow, so the request is certain to arrive during the decode.
        if (what != "long started") return;
        steps.Await("waiting");
    });
    // With noqueue the lookup doesn't start the load. The pointers can be stored for the hook
    // first, and RequestLoad and LoadNow below decide the order.
    std::shared_ptr<TTexture> wanted = TTexture::Get("pics/wanted.png?noqueue");
    wantedAsset = wanted.get();
    std::shared_ptr<TTexture> inHand = TTexture::Get("pics/long.png?noqueue");
    longAsset = inHand.get();
    inHand->RequestLoad(false);
    ASSERT_TRUE(steps.Await("long started"));
    wanted->LoadNow();
    // Taken while the hook still holds the long decode, which goes on once "looked" is reached.
    const std::int32_t inHandStateAfterWait = inHand->GetLoadState();
    steps.Reach("looked");
    // Not asked for again: a new request would load it twice.
    for (int i = 0; i < 20000 && inHand->GetLoadState() == kAssetNotLoaded; ++i) host::SleepMs(1);
    TLoader::SetTestHook(nullptr);

    EXPECT_EQ(inHandStateAfterWait, kAssetNotLoaded) << "the wait lasted the whole decode of the picture in hand";
    // The wanted picture's two steps must lie between those of the long one. Had it been loaded
    // after the decode, "long finished" would come second.
    EXPECT_EQ(order, (std::vector<std::string>{"long started", "wanted started", "wanted finished", "long finished"}));
    for (int i = 0; i < 2; ++i) {
        // Being interrupted must not harm the result, so both pictures are compared texel by
        // texel.
        const std::vector<std::uint32_t> texels = ReadTexels(i == 0 ? *inHand : *wanted);
        ASSERT_EQ(texels.size(), std::size_t{pictures[i].width} * pictures[i].height);
        for (std::uint32_t y = 0; y < pictures[i].height; ++y)
            for (std::uint32_t x = 0; x < pictures[i].width; ++x)
                ASSERT_EQ(texels[y * pictures[i].width + x], Texel(i, x, y)) << pictures[i].name;
    }
}

// A device loss while a picture decodes waits only for the next band: the picture goes back to the queue
// unloaded and, once the device is back, loads whole.
TEST_F(AtlasGlTest, DeviceLossDuringADecodeStopsItAndItLoadsWholeAfterwards) {
    const std::vector<Picture> pictures = {{"pics/long.png", 64, 512}};
    WritePictures(pictures);
    std::shared_ptr<TTexture> picture = TTexture::Get("pics/long.png?noqueue");
    Steps steps;
    TLoader::SetTestHook([&](TLoader::TEvent event, const TAsset* asset) {
        // Acts on the first yield of this picture alone. Later yields, including those of the
        // second load, pass straight through because "decoding" is already reached.
        if (event != TLoader::TEvent::kYield || asset != picture.get() || steps.Reached("decoding")) return;
        steps.Reach("decoding");
        steps.Await("loss begun");
    });
    picture->RequestLoad(false);
    ASSERT_TRUE(steps.Await("decoding")) << "the decode never gave way";

    TLoader* loader = StopLoaderForALoss(steps);
    // The work lock is held here, so the loader can't change the state between the loss and this
    // look. A loaded picture would mean that the decode had ignored the request to stop.
    EXPECT_EQ(picture->GetLoadState(), kAssetNotLoaded) << "the decode ran on through the loss";
    // Undoes StopLoaderForALoss. Without both calls the loader would stay off or blocked and the
    // picture could not load again.
    loader->ExchangeEnabled(true);
    loader->UnlockWork();
    picture->LoadNow();
    TLoader::SetTestHook(nullptr);

    ASSERT_EQ(picture->GetLoadState(), kAssetLoaded);
    // The first attempt broke off part way, so every row is compared to show that the second one
    // started over and filled the whole picture.
    const std::vector<std::uint32_t> texels = ReadTexels(*picture);
    ASSERT_EQ(texels.size(), 64u * 512u);
    for (std::uint32_t y = 0; y < 512; ++y)
        for (std::uint32_t x = 0; x < 64; ++x) ASSERT_EQ(texels[y * 64 + x], Texel(0, x, y));
}

// A build packs by the sizes in the pictures' headers and decodes each picture only as its page is composed,
// letting it go once copied: at no point between pictures does it hold two of them decoded.
TEST_F(AtlasGlTest, ABuildHoldsAtMostOneOfItsPicturesDecoded) {
    const std::vector<Picture> pictures = NumberedPictures(6, 40, 30);
    WritePictures(pictures);
    std::shared_ptr<TTextureAtlas> atlas = TTextureAtlas::Create("");
    std::vector<std::shared_ptr<TTexture>> sources;
    for (const Picture& p : pictures) {
        atlas->AddImage(p.name.c_str());
        // These options match the ones the build uses for its source pictures, so this gives the
        // same texture objects and their load states can be watched from outside.
        sources.push_back(FindCachedTexture(TString(p.name.c_str()) + "?noqueue,proxyload,slow"));
        ASSERT_TRUE(sources.back()) << p.name;
    }
    std::atomic<int> looks{0}, mostDecoded{0};
    TLoader::SetTestHook([&](TLoader::TEvent event, const TAsset* asset) {
        // Looks are taken when the atlas itself gives way, which happens between pictures.
        if (event != TLoader::TEvent::kYield || asset != atlas.get()) return;
        ++looks;
        const auto decoded = std::count_if(sources.begin(), sources.end(),
                                           [](const auto& source) { return source->GetLoadState() == kAssetLoaded; });
        mostDecoded = std::max(mostDecoded.load(), static_cast<int>(decoded));
    });
    BuildInBackground(*atlas);
    TLoader::SetTestHook(nullptr);
    ASSERT_EQ(atlas->GetLoadState(), kAssetLoaded);
    // Without at least one look, the limit on decoded pictures would hold trivially.
    EXPECT_GT(looks, 0);
    EXPECT_LE(mostDecoded, 1);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        std::shared_ptr<TProxyTexture> proxy = Proxy(pictures[i].name);
        ASSERT_TRUE(proxy) << pictures[i].name;
        EXPECT_EQ(WrongTexels(*proxy, static_cast<int>(i)), 0) << pictures[i].name;
    }
}

// Every time the build gives way, each picture that has a proxy to look up already shows on its page.
TEST_F(AtlasGlTest, ProxiesAreNeverVisibleBeforeTheirPixels) {
    const std::vector<Picture> pictures = NumberedPictures(8, 24, 20);
    WritePictures(pictures);
    std::shared_ptr<TTextureAtlas> atlas = TTextureAtlas::Create("");
    for (const Picture& p : pictures) atlas->AddImage(p.name.c_str());
    std::atomic<int> looks{0}, seen{0}, blank{0};
    TLoader::SetTestHook([&](TLoader::TEvent event, const TAsset* asset) {
        if (event != TLoader::TEvent::kYield || asset != atlas.get()) return;
        ++looks;
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            std::shared_ptr<TProxyTexture> proxy = Proxy(pictures[i].name);
            // A picture not yet published has no proxy and is skipped; one that does have a proxy
            // must already show its pixels.
            if (!proxy) continue;
            ++seen;
            // Anything but zero counts as blank, including the -1 for a page that can't be locked.
            if (WrongTexels(*proxy, static_cast<int>(i)) != 0) ++blank;
        }
    });
    BuildInBackground(*atlas);
    TLoader::SetTestHook(nullptr);
    ASSERT_EQ(atlas->GetLoadState(), kAssetLoaded);
    EXPECT_GT(looks, 0) << "the build gives way between pictures";
    EXPECT_EQ(blank, 0) << "proxies seen " << seen << " times";
}

// A device loss in the middle of a build: the build gives way at its next picture, the published page keeps its
// pixels through the reset, and the build then carries on with pictures the reset made it load again.
TEST_F(AtlasGlTest, DeviceLossDuringABuildLeavesEveryPictureCorrect) {
    // The size forces a second page. Two pictures stacked on a 2048 page take 1200x1800, leaving a
    // column 848 wide and a strip 248 high, and neither holds a third 1200x900 picture, turned or
    // not.
    const std::vector<Picture> pictures = NumberedPictures(3, 1200, 900);
    WritePictures(pictures);
    std::shared_ptr<TTextureAtlas> atlas = TTextureAtlas::Create("");
    for (const Picture& p : pictures) atlas->AddImage(p.name.c_str());
    Steps steps;
    TLoader::SetTestHook([&](TLoader::TEvent event, const TAsset* asset) {
        if (event != TLoader::TEvent::kYield || asset != atlas.get() || steps.Reached("page out")) return;
        // Yields before the first page exists are let through, so the loss strikes when there is a
        // published page to preserve and a picture still to place.
        if (atlas->GetPages().empty()) return;
        steps.Reach("page out");
        steps.Await("loss begun");
    });
    atlas->FinishAdding(false);
    ASSERT_TRUE(steps.Await("page out")) << "the build never gave way after its first page";

    TLoader* loader = StopLoaderForALoss(steps);
    EXPECT_EQ(atlas->GetLoadState(), kAssetNotLoaded) << "the build stopped part way";
    // Direct3D 9 refuses Reset while default-pool resources are alive, so assets are released
    // before it and restored after it. The loader's work lock is held throughout, which keeps the
    // build off the device.
    device_->InjectDeviceLost(true);
    impl_->OnDeviceEvent(4);
    manager_->ReleaseAll();
    impl_->OnDeviceEvent(1);
    ASSERT_EQ(device_->Reset(&params_), host::D3D_OK);
    impl_->OnDeviceEvent(0);
    manager_->RestoreAll();
    loader->ExchangeEnabled(true);
    loader->UnlockWork();

    AwaitBuild(*atlas);
    TLoader::SetTestHook(nullptr);
    ASSERT_EQ(atlas->GetLoadState(), kAssetLoaded);
    // Two pictures share the first page and the third is on the second. More pages would mean that
    // the build had started over and kept the old ones.
    EXPECT_EQ(atlas->GetPages().size(), 2u);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        std::shared_ptr<TProxyTexture> proxy = Proxy(pictures[i].name);
        ASSERT_TRUE(proxy) << pictures[i].name;
        EXPECT_EQ(WrongTexels(*proxy, static_cast<int>(i)), 0) << pictures[i].name;
    }
}

TEST_F(AtlasGlTest, ProxiesDrawTheirRectangleOfThePage) {
    // The packer turns one of these two (whichever it takes first).
    const std::vector<Picture> pictures = {{"pics/wide.png", 64, 32}, {"pics/tall.png", 32, 64}};
    const std::shared_ptr<TTextureAtlas> atlas = BuildAtlasOf(pictures);
    ASSERT_EQ(atlas->GetLoadState(), kAssetLoaded);
    ASSERT_EQ(atlas->GetPages().size(), 1u);

    std::shared_ptr<TTexture> wide = TTexture::Get("pics/wide.png");
    // This lookup leaves out the extension; the pixel check below shows that it still gives the
    // tall picture.
    std::shared_ptr<TTexture> tall = TTexture::Get("pics/tall");
    ASSERT_TRUE(Proxy("pics/wide.png") && Proxy("pics/tall.png"));
    // Exactly one of the two is turned, so a single frame covers both ways of mapping a picture
    // onto its page.
    EXPECT_NE(Proxy("pics/wide.png")->IsRotated(), Proxy("pics/tall.png")->IsRotated());
    const auto pixels = DrawFrame({{wide, TVec2(0, 0)}, {tall, TVec2(80, 8)}});
    const struct { int picture, x0, y0; } placed[] = {{0, 0, 0}, {1, 80, 8}};
    // Each entry gives the picture number and the top left corner where it was drawn, matching the
    // DrawFrame call above.
    for (const auto& at : placed) {
        const Picture& p = pictures[at.picture];
        int wrong = 0;
        for (std::uint32_t y = 0; y < p.height; ++y)
            for (std::uint32_t x = 0; x < p.width; ++x)
                if (!RgbNear(pixels[(at.y0 + y) * kWidth + at.x0 + x], Texel(at.picture, x, y))) ++wrong;
        EXPECT_EQ(wrong, 0) << p.name;
    }
    // Pixel (40, 90) lies below both pictures: the wide one ends at row 31 and the tall one at row
    // 71.
    EXPECT_TRUE(RgbNear(pixels[90 * kWidth + 40], kBackground)) << "nothing drawn outside the pictures";
}

// Quads drawn with pictures of one page as sprites draw them (the picture on the 2D effect, coordinates 0 to 1) join
// one batch however often the picture changes, each mapped into its own rectangle of the page, in the order drawn.
TEST_F(AtlasGlTest, AlternatingPicturesOfOnePageBatchInOrderEachInItsRectangle) {
    const std::vector<Picture> pictures = {{"pics/first.png", 32, 32}, {"pics/second.png", 32, 32}};
    const std::shared_ptr<TTextureAtlas> atlas = BuildAtlasOf(pictures);
    ASSERT_EQ(atlas->GetLoadState(), kAssetLoaded);
    ASSERT_EQ(atlas->GetPages().size(), 1u);
    const std::shared_ptr<TProxyTexture> proxies[2] = {Proxy(pictures[0].name), Proxy(pictures[1].name)};
    ASSERT_TRUE(proxies[0] && proxies[1]);
    // The expected colours below assume upright pictures.
    ASSERT_FALSE(proxies[0]->IsRotated() || proxies[1]->IsRotated());

    // Call recording belongs to the device's base class, so the test needs that type to read the
    // draws back.
    auto* base = dynamic_cast<host::DeviceBase*>(device_);
    ASSERT_NE(base, nullptr);
    ASSERT_TRUE(renderer_->BeginDraw());
    EXPECT_EQ(device_->Clear(0, nullptr, host::D3DCLEAR_TARGET, kBackground, 1.0f, 0), host::D3D_OK);
    ASSERT_TRUE(renderer_->Begin2d());
    std::shared_ptr<T2dEffect> effect = renderer_->Get2dEffect();
    effect->SetBlendMode(kBlendOpaque);
    effect->SetTextureFilter(0);
    // Cleared after Begin2d and the effect setup, so the calls counted below come from the quads
    // and their flush.
    base->ClearCalls();
    base->SetRecording(true);
    // Each quad covers the right half of the one before.
    const int order[4] = {0, 1, 0, 1};
    for (int i = 0; i < 4; ++i) {
        // The texture changes before each quad. Drawn from separate textures this would need four
        // batches, but both proxies share one page.
        effect->SetTexture(proxies[order[i]]);
        TVertexColored quad[4];
        const float x0 = 16.0f * static_cast<float>(i);
        MakeQuad(quad, x0, 0.0f, x0 + 32.0f, 32.0f, TColor(1, 1, 1, 1));
        TVertexSet set;
        set.InitKind2(quad, 4);
        renderer_->DrawVertices(kPrimTriangleFan, set);
    }
    renderer_->End2d();
    // The cache holds quads back until it is flushed, so this has to come before recording stops
    // or the draw would be missed.
    renderer_->GetData()->GetDrawCache()->Flush();
    base->SetRecording(false);
    std::size_t draws = 0;
    for (const auto& call : base->Calls()) draws += call.name == "DrawPrimitiveUP" ? 1 : 0;
    const std::vector<std::uint32_t> pixels = ReadBackBuffer();
    renderer_->EndDraw(1);
    EXPECT_EQ(draws, 1u) << "one batch for the page";
    int wrong = 0;
    for (std::uint32_t y = 0; y < 32; ++y) {
        for (std::uint32_t x = 0; x < 80; ++x) {
            // Finds the last quad covering column x, which is the one on top. Quads start at 0,
            // 16, 32 and 48: x = 40 gives quad 2, picture 0, column 8, and x = 70 is capped to
            // quad 3, picture 1, column 22.
            const std::uint32_t last = std::min(3u, x / 16);
            if (!RgbNear(pixels[y * kWidth + x], Texel(order[last], x - 16 * last, y))) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(AtlasGlTest, PicturesThatCannotBePackedLeaveNoProxy) {
    // At 2100 texels the huge picture exceeds the 2048 page in one direction, which is enough to
    // leave it out even though it is just 4 high.
    WritePictures({{"pics/good.png", 16, 16}, {"pics/huge.png", 2100, 4}});
    Write("assets/pics/broken.png", "not a png");
    // The broken file was written after WritePictures had registered the others, so the files are
    // registered again. The fourth name is never written at all.
    InitFileSystem();
    std::shared_ptr<TTextureAtlas> atlas = TTextureAtlas::Create("");
    for (const char* name : {"pics/good.png", "pics/huge.png", "pics/broken.png", "pics/missing.png"})
        atlas->AddImage(name);
    atlas->FinishAdding(true);
    ASSERT_EQ(atlas->GetLoadState(), kAssetLoaded) << "the others still build";
    EXPECT_TRUE(Proxy("pics/good.png"));
    EXPECT_FALSE(Proxy("pics/huge.png"));
    EXPECT_FALSE(Proxy("pics/broken.png")) << "no 0x0 proxy stands in for a picture that did not load";
    EXPECT_EQ(atlas->GetProxies().size(), 1u);
    EXPECT_TRUE(
        file_test::LogContains("pics/huge.png?noqueue,proxyload,slow is 2100x4, larger than an atlas page (2048)"));
    EXPECT_TRUE(file_test::LogContains("pics/broken.png?noqueue,proxyload,slow did not load; left out of the atlas"));
    // Progress still gets to 1 although three of the four pictures were left out.
    EXPECT_EQ(atlas->GetProgress(), 1.0f);
}

TEST_F(AtlasGlTest, PageCreationGivesUpAfterBoundedAttempts) {
    WritePictures({{"pics/a.png", 16, 16}});
    std::shared_ptr<TTextureAtlas> atlas = TTextureAtlas::Create("");
    atlas->AddImage("pics/a.png");
    std::shared_ptr<TTexture> source = FindCachedTexture("pics/a.png?noqueue,proxyload,slow");
    ASSERT_TRUE(source);
    // The source is loaded before the fault is armed, so the picture already has its texture and
    // the failures hit the creation of the page.
    source->LoadNow();
    ASSERT_EQ(source->GetLoadState(), kAssetLoaded);

    // The count is far above the 100 attempts the build makes, so no retry can succeed by
    // outlasting the fault. TearDown takes back the rest.
    device_->FailNext(host::DeviceFault::kCreateTexture, host::D3DERR_OUTOFVIDEOMEMORY, 1000000);
    atlas->FinishAdding(true);
    // With no page at all the atlas fails, unlike the case where single pictures are left out and
    // the rest still load.
    EXPECT_EQ(atlas->GetLoadState(), kAssetFailed);
    EXPECT_TRUE(atlas->GetPages().empty());
    EXPECT_FALSE(Proxy("pics/a.png"));
    EXPECT_TRUE(file_test::LogContains("TTextureAtlasData::PackPages: no 16x16 page after 100 attempts"));
}

TEST_F(AtlasGlTest, AtlasesHaveTheirOwnKeysAndBuildOnce) {
    WritePictures({{"pics/a.png", 16, 16}});
    std::shared_ptr<TTextureAtlas> first = TTextureAtlas::Create("");
    std::shared_ptr<TTextureAtlas> second = TTextureAtlas::Create("");
    // The key has to be taken while the atlas is alive, because it is made from its address and is
    // looked up again after the atlas is gone.
    const TString firstKey = AddressAssetName("atlas:", first.get());
    EXPECT_NE(firstKey, AddressAssetName("atlas:", second.get()));
    EXPECT_EQ(manager_->FindAsset(firstKey), first);

    first->AddImage("pics/a.png");
    first->FinishAdding(true);
    ASSERT_EQ(first->GetLoadState(), kAssetLoaded);
    const std::shared_ptr<TTexture> page = first->GetPages().at(0);
    // The atlas is already closed, so this must neither add a page nor replace the one held in
    // page.
    first->FinishAdding(true);
    EXPECT_EQ(first->GetPages().size(), 1u);
    EXPECT_EQ(first->GetPages()[0], page) << "a second FinishAdding builds nothing";
    first->AddImage("pics/a.png");
    EXPECT_TRUE(file_test::LogContains("pics/a.png added after the atlas was closed"));

    // Drops the test's own reference. The loader may still hold one from the build, so the atlas
    // isn't gone until the next line has run.
    first.reset();
    manager_->ServiceLoader();  // the loader's last reference goes on the main thread
    EXPECT_FALSE(manager_->FindAsset(firstKey));
    EXPECT_FALSE(Proxy("pics/a.png")) << "the proxies go with their atlas";
}

TEST_F(AtlasGlTest, PagesGetTheirPixelsBackAfterADeviceReset) {
    WritePictures({{"pics/a.png", 20, 12}});
    std::shared_ptr<TTextureAtlas> atlas = TTextureAtlas::Create("");
    atlas->AddImage("pics/a.png");
    atlas->FinishAdding(true);
    ASSERT_EQ(atlas->GetLoadState(), kAssetLoaded);
    std::shared_ptr<TProxyTexture> proxy = Proxy("pics/a.png");
    ASSERT_TRUE(proxy);

    // Calls the atlas's own release and restore without resetting the device, which tests just its
    // part in bringing the pixels back.
    atlas->Release();
    atlas->Restore();
    // The page is fetched after Restore, so the check holds whether the page object was kept or
    // replaced.
    TTexture& page = *atlas->GetPages().at(0);
    std::uint32_t* pixels = nullptr;
    std::int32_t pitch = 0;
    ASSERT_TRUE(page.Lock(&pixels, &pitch, 1));
    int wrong = 0;
    for (std::uint32_t y = 0; y < 12; ++y) {
        for (std::uint32_t x = 0; x < 20; ++x) {
            std::uint32_t px = 0, py = 0;
            PageSpot(*proxy, x, y, &px, &py);
            if (pixels[py * static_cast<std::uint32_t>(pitch) + px] != Texel(0, x, y)) ++wrong;
        }
    }
    page.Unlock();
    EXPECT_EQ(wrong, 0);
}

TEST_F(AtlasGlTest, AnimationFramesThatRepeatARectangleSharePackedPixels) {
    // Ten frames cut from one sheet, the eighth repeating the fourth's rectangle.
    std::string frames;
    for (int i = 0; i < 10; ++i) {
        // Frame 7 takes x = 24, the same as frame 3, instead of 56. Ten frames thus name nine
        // different rectangles.
        const int x = (i == 7 ? 3 : i) * 8;
        frames += "<frame x=\"" + std::to_string(x) + "\" y=\"0\" w=\"8\" h=\"16\"/>";
    }
    Write("assets/anim/walk.xml", "<sequence><img name=\"walk.png\"/><framelist>" + frames + "</framelist></sequence>");
    WritePictures({{"anim/walk.png", 80, 16}});
    std::shared_ptr<TTextureAtlas> atlas = TTextureAtlas::Create("");
    atlas->AddImage("anim/walk.xml?norotate");
    atlas->FinishAdding(true);
    ASSERT_EQ(atlas->GetLoadState(), kAssetLoaded);
    EXPECT_EQ(atlas->GetProgress(), 1.0f);

    std::shared_ptr<TAnimatedTexture> animation =
        TAnimatedTexture::Get("anim/walk.xml?alpha,keepsurface,norotate,proxyload,slow", false);
    ASSERT_TRUE(animation);
    ASSERT_EQ(animation->GetFrameCount(), 10);
    std::set<std::pair<int, int>> places;
    for (std::int32_t i = 0; i < 10; ++i) {
        auto* proxy = CheckedCast<TProxyTexture>(animation->GetFrameTexture(i).get());
        ASSERT_TRUE(proxy) << "frame " << i;
        EXPECT_FALSE(proxy->IsRotated()) << "frames that must not turn stay upright";
        // A frame still pointing at the sheet would also draw correctly, so this is what shows
        // that the atlas took it over.
        EXPECT_NE(proxy->GetTarget(), animation->GetSheet()) << "frame " << i << " draws from an atlas page";
        // A set keeps equal corners once, so its size is the number of separate places used on the
        // page.
        places.emplace(proxy->GetRect().left, proxy->GetRect().top);
    }
    EXPECT_EQ(places.size(), 9u) << "the repeated frame is packed once";
    const TRect& three = static_cast<TProxyTexture&>(*animation->GetFrameTexture(3)).GetRect();
    const TRect& seven = static_cast<TProxyTexture&>(*animation->GetFrameTexture(7)).GetRect();
    EXPECT_EQ(three.left, seven.left);
    EXPECT_EQ(three.top, seven.top);
}

TEST_F(AtlasGlTest, StoppedBuildLeavesTheWaitingRecordsWhole) {
    // Works on the atlas data directly, with records made by hand, so the stop can be requested
    // before packing begins.
    TTextureAtlasData data;
    for (std::int32_t side : {8, 12, 20}) {
        auto record = std::make_unique<TTextureImageInfo>();
        record->source = TTexture::Create(static_cast<std::uint32_t>(side), 4, true, 0);
        // All three start at the origin and unturned. If packing had moved any of them before
        // noticing the stop, the loop below would show it.
        record->placed = TRect(0, 0, side, 4);
        record->name = "made";
        data.records.push_back(std::move(record));
    }
    manager_->ServiceLoader();
    manager_->GetLoader()->RequestStop();
    // A false result must leave the records in place: none taken out, moved or turned, and no page
    // created.
    EXPECT_FALSE(data.PackPages());
    ASSERT_EQ(data.records.size(), 3u);
    for (const auto& record : data.records) {
        ASSERT_TRUE(record);
        EXPECT_EQ(record->placed.left, 0);
        EXPECT_EQ(record->placed.top, 0);
        EXPECT_FALSE(record->rotated);
    }
    EXPECT_TRUE(data.pages.empty());
}

}  // namespace
}  // namespace TS50::testing
