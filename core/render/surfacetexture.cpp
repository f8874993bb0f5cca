/*
 * Gives textures their pixels, from image files or as empty storage, and brings those pixels to
 * the device. A texture asked for by name is looked up in the asset manager's cache; a new one is
 * registered there before its pixels exist and decoded later by Process, on request or when an
 * accessor finds it unloaded. Process then puts it in a mutex-guarded queue, which UploadQueued
 * empties within a byte budget. Lock and Unlock must be paired, because the renderer lock taken by
 * the first is given back by the second.
 */
#include "core/render/surfacetexture.h"

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <string>

#include "core/asset/assetmanager.h"
#include "core/asset/loader.h"
#include "core/base/debuglog.h"
#include "core/base/settings.h"
#include "core/base/threadnumber.h"
#include "core/image/imagecodec.h"
#include "core/image/imagefile.h"
#include "core/render/effect.h"
#include "core/render/renderer.h"
#include "core/render/vertexset.h"

namespace TS50 {

namespace {

// A missing picture is named in the log once, however often it is asked for (any thread).
void LogMissingTextureFile(const TString& name) {
    // The set remembers the names already reported, and the mutex is needed because several
    // threads may add to it at once.
    static std::mutex lock;
    static std::set<TString, TByteOrder> logged;
    {
        std::lock_guard<std::mutex> guard(lock);
        // The insertion fails for a name already in the set, so testing and marking are one step.
        // The guard ends before the logging, so other threads do not wait for the log.
        if (!logged.insert(name).second) return;
    }
    DebugOut(TString::Format("Texture file not found: %s", name));
}

// Textures whose new pixels wait for the main thread to send them to the device.
std::mutex gUploadMutex;
// Weak references, so waiting here does not keep a texture alive. The front entry is the one being
// uploaded, and gUploadMutex guards the deque.
std::deque<std::weak_ptr<TSurfaceTexture>> gUploads;
// With 256 entries waiting, QueueUpload drops the front one, and the new entry brings the count
// back to 256.
constexpr std::size_t kMaxQueuedUploads = 256;

// Case-sensitive, and matches at any position in the text, not just at its end.
bool Contains(const TString& text, const char* part) {
    return std::string(text.CStr()).find(part) != std::string::npos;
}

// "noqueue" counts only among the options.
bool HasNoQueue(const TString& name) {
    // The search starts at the question mark: "a.png?noqueue" counts, while "noqueue.png" does
    // not.
    const std::string text = name.CStr();
    const std::size_t mark = text.find('?');
    return mark != std::string::npos && text.find("noqueue", mark) != std::string::npos;
}

// -1 until the first draw reads the setting.
std::atomic<int> gSoftwareCulling{-1};

// The setting is read once and remembered as 0 or 1, so a change made after the first draw has no
// effect here.
bool SoftwareCulling() {
    int value = gSoftwareCulling.load();
    if (value < 0) {
        value = GetSettingBool("softwaretextureculling") ? 1 : 0;
        gSoftwareCulling.store(value);
    }
    return value == 1;
}

}  // namespace

TSurfaceTexture::TSurfaceTexture() : mData(NewTextureData()) {}

TSurfaceTexture::~TSurfaceTexture() {
    if (mData->keptPixels) {
        FreeDecodedPixels(mData->keptPixels, mData->name);
        mData->keptPixels = nullptr;
    }
    // A texture destroyed while locked would otherwise leave the renderer lock held for good.
    if (IsLocked()) Unlock();
    // An unnamed texture is cached under its address. A later texture may be given the same
    // address, so the entry must not outlive this one.
    if (mData->name.IsEmpty()) {
        if (TAssetManager* manager = GetAssetManager()) manager->RemoveAsset(MakeCacheKey());
    }
}

TString TSurfaceTexture::MakeCacheKey() const {
    // The whole address: two live textures never share a key.
    return TString::Printf("%" PRIxPTR ":tex:r", reinterpret_cast<std::uintptr_t>(this));
}

std::shared_ptr<TSurfaceTexture> TSurfaceTexture::NewRegistered(const TString& name, bool noRegister) {
    auto texture = std::make_shared<TSurfaceTexture>();
    // Registering before the load lets a second request for the same name find this texture
    // instead of starting another decode. Without a manager the texture is still returned, just
    // not cached.
    if (!noRegister) {
        if (TAssetManager* manager = GetAssetManager())
            manager->AddAsset(name.IsEmpty() ? texture->MakeCacheKey() : name, texture, false);
    }
    return texture;
}

std::shared_ptr<TTexture> TSurfaceTexture::Create(std::uint32_t width, std::uint32_t height, bool alpha, int kind,
                                                  bool noRegister, bool clear) {
    std::shared_ptr<TSurfaceTexture> texture = NewRegistered(TString(), noRegister);
    TTextureData& data = *texture->mData;
    if (alpha) data.flags |= TTextureData::kAlpha;
    data.flags2 |= TTextureData::kCreated;
    switch (kind) {
        case 1:
            data.flags |= TTextureData::kRenderTarget;
            break;
        case 2:
            data.flags |= TTextureData::kDynamic;
            break;
        case 3:
            data.flags |= TTextureData::kSlow;
            break;
        // With kKeepPixels, the Unlock of a writing lock copies the pixels to memory, and Restore
        // does not go back to a file.
        case 4:
            data.flags |= TTextureData::kKeepPixels;
            break;
        case 5:
            data.flags |= TTextureData::kDynamic | TTextureData::kKeepPixels;
            break;
        default:
            break;
    }
    if (!data.Create(width, height, clear)) return nullptr;
    texture->UpdateScale();
    texture->OnLoaded();
    // There is no file to read, and this state keeps LoadIfNeeded from trying. It is set last, so
    // a thread that sees the texture as loaded finds its sizes and scale finished.
    texture->SetLoadState(kAssetLoaded);
    return texture;
}

std::shared_ptr<TTexture> TSurfaceTexture::LoadFromFile(const TString& name, bool loadNow) {
    // The file is looked for before the cache, so a name without a file gives null even if a
    // texture is cached under it.
    if (FindTextureFile(name).IsEmpty()) {
        LogMissingTextureFile(name);
        return nullptr;
    }
    if (TAssetManager* manager = GetAssetManager()) {
        // A cached texture comes back in its present load state, which may still be unloaded.
        if (TAssetPtr cached = manager->FindAsset(name)) return AssetCast<TSurfaceTexture>(cached);
    }
    std::shared_ptr<TSurfaceTexture> texture = NewRegistered(name, false);
    // The name and flags must be in place before RequestLoad, since the loader thread may start
    // Process at once and reads them there.
    texture->mData->name = name;
    texture->mData->flags |= TTextureData::kAlphaFromFile;
    // With "noqueue" the texture stays unloaded until an accessor needs it, so the failure test
    // below does not apply to it yet.
    if (!HasNoQueue(name)) texture->RequestLoad(loadNow);
    if (loadNow && texture->GetLoadState() == kAssetFailed) return nullptr;
    return texture;
}

std::shared_ptr<TTexture> TSurfaceTexture::LoadWithMask(const TString& imageName, const TString& maskName,
                                                        bool loadNow) {
    if (FindTextureFile(imageName).IsEmpty() || FindTextureFile(maskName).IsEmpty()) return nullptr;
    // The key has the form of a texture name with a mask option: "a.jpg" and "m.png" give
    // "a.jpg?mask=m.png". LoadFromFile called with that whole name uses the same key, so both ways
    // share one texture.
    const TString key = imageName + "?mask=" + maskName;
    if (TAssetManager* manager = GetAssetManager()) {
        if (TAssetPtr cached = manager->FindAsset(key)) return AssetCast<TSurfaceTexture>(cached);
    }
    std::shared_ptr<TSurfaceTexture> texture = NewRegistered(key, false);
    texture->mData->flags |= TTextureData::kAlpha;
    // The two files are stored apart because Process passes them apart. GetName therefore answers
    // with the image's name alone, not with the cache key.
    texture->mData->name = imageName;
    texture->mData->maskName = maskName;
    if (loadNow) {
        if (texture->GetLoadState() == kAssetNotLoaded) texture->LoadNow();
        if (texture->GetLoadState() == kAssetFailed) return nullptr;
    }
    return texture;
}

// Acts on the unloaded state alone, so a texture whose load failed is not tried again at each
// access. The cast is needed because const accessors load on demand.
void TSurfaceTexture::LoadIfNeeded() const {
    if (GetLoadState() == kAssetNotLoaded) const_cast<TSurfaceTexture*>(this)->LoadNow();
}

void TSurfaceTexture::Release() { mData->ReleaseDeviceObjects(); }

// After a device reset, a texture from a file that keeps no pixels is decoded again. Others that
// have storage are queued for upload, which QueueUpload declines for render targets.
void TSurfaceTexture::Restore() {
    mData->Restore();
    if (!(mData->flags & TTextureData::kKeepPixels) && mData->name.IsNotEmpty())
        RequestLoad(false);
    else if (mData->HasStorage())
        QueueUpload(AssetCast<TSurfaceTexture>(this));  // pixels written back after the reset
}

bool TSurfaceTexture::Process() {
    // A big picture handled by the loader gives way between bands of rows, so a texture the main thread waits
    // for never waits for a whole decode; stopped (loader paused or disabled), it is handled again later.
    const TDecodeYieldScope yield(
        [](const void* self) { return TLoader::YieldPointFor(static_cast<const TAsset*>(self)); },
        static_cast<const TAsset*>(this));
    // A failed load ends here, so nothing half decoded is scaled or queued for upload.
    if (!mData->Load(mData->name, mData->maskName)) return false;
    // The scale comes before OnLoaded, so an override of that hook already sees the final scale.
    UpdateScale();
    OnLoaded();
    QueueUpload(AssetCast<TSurfaceTexture>(this));
    return true;
}

void TSurfaceTexture::QueueUpload(const std::shared_ptr<TSurfaceTexture>& texture) {
    // Slow textures are never drawn, and render targets have no pixels in memory.
    if (!texture || (texture->mData->flags & (TTextureData::kSlow | TTextureData::kRenderTarget))) return;
    std::lock_guard<std::mutex> guard(gUploadMutex);
    // Bounded for a program that loads without drawing: a weak reference keeps a dropped texture's memory, and
    // a texture let go of here still uploads in its first draw.
    while (!gUploads.empty() && (gUploads.size() >= kMaxQueuedUploads || gUploads.front().expired()))
        gUploads.pop_front();
    gUploads.push_back(texture);
}

// Works through the queue from the front until the budget is used up or no live texture is left.
// The mutex is held just to look at or remove entries, not during the upload, so the loader can go
// on queueing.
void TSurfaceTexture::UploadQueued(std::size_t byteBudget) {
    for (std::size_t left = byteBudget; left > 0;) {
        std::shared_ptr<TSurfaceTexture> texture;
        {
            // Dropped textures cost nothing. The texture under way stays first until its last band is sent.
            std::lock_guard<std::mutex> guard(gUploadMutex);
            while (!gUploads.empty() && !(texture = gUploads.front().lock())) gUploads.pop_front();
        }
        if (!texture) return;
        bool pending = false;
        const std::size_t spent = texture->mData->PreLoadPart(left, &pending);
        // A step may cost more than what is left. With 100 bytes left and 400 spent, the minimum
        // takes off 100 and gives 0, where a plain unsigned subtraction would wrap to a huge
        // budget.
        left -= std::min(left, spent);
        // Rows remain and progress was made, so the entry stays in front and the next call goes on
        // with it.
        if (pending && spent > 0) return;
        // A texture that spent nothing leaves the budget unchanged, so the entry has to be removed
        // or the loop would meet it for ever. The comparison keeps a different texture that has
        // moved to the front from being removed in its place.
        std::lock_guard<std::mutex> guard(gUploadMutex);
        // Done, or stuck (its draw will say why); the loader may have let the entry go meanwhile to bound the
        // queue.
        if (!gUploads.empty() && gUploads.front().lock() == texture) gUploads.pop_front();
    }
}

void TSurfaceTexture::UpdateScale() {
    TTextureData& d = *mData;
    if (d.width == d.storageWidth && d.height == d.storageHeight) {
        d.flags &= ~TTextureData::kScaled;
        return;
    }
    d.flags |= TTextureData::kScaled;
    if (d.storageWidth) d.scaleX = static_cast<float>(d.width) / static_cast<float>(d.storageWidth);
    if (d.storageHeight) d.scaleY = static_cast<float>(d.height) / static_cast<float>(d.storageHeight);
}

bool TSurfaceTexture::Lock(std::uint32_t** pixels, std::int32_t* pitch, int mode) {
    if (IsLocked()) return false;
    // Other threads get the texture as it is and do not start a load from here.
    if (GetThreadNumber() == 0) LoadIfNeeded();
    if (!mData) return false;
    // Mode 1 is reading, the one way to lock a render target.
    if ((mData->flags & TTextureData::kRenderTarget) && mode != 1) return false;
    TMutex* lock = GetRendererLock();
    // If the renderer lock cannot be had, the pointer becomes null, so neither the failure path
    // below nor Unlock releases a lock this call does not hold.
    if (lock && !lock->Lock(-1)) lock = nullptr;
    if (mData->Lock(pixels, pitch, mode)) {
        mData->flags2 |= TTextureData::kLocked;
        mHeldLock = lock;
        mLockedPixels = *pixels;
        // The pitch counts pixels, not bytes: KeepLockedPixels adds it to a 32-bit pointer, and
        // Save multiplies it by 4.
        mLockedPitch = *pitch;
        mLockedForWriting = mode != 1;
        return true;
    }
    if (lock) lock->Unlock();
    return false;
}

void TSurfaceTexture::Unlock() {
    if (!IsLocked()) return;
    mData->flags2 &= ~TTextureData::kLocked;
    // This must come before mData->Unlock, while the locked pointer can still be read.
    if (mLockedForWriting && (mData->flags & TTextureData::kKeepPixels)) KeepLockedPixels();
    mLockedPixels = nullptr;
    mData->Unlock();
    TMutex* lock = mHeldLock;
    // Cleared before the release below, because another thread waiting for the renderer lock may
    // then lock this texture at once and store its own value here.
    mHeldLock = nullptr;
    if (lock) lock->Unlock();
}

void TSurfaceTexture::KeepLockedPixels() {
    TTextureData& d = *mData;
    // The kept rows are packed, while the locked rows may be wider. For a width of 100 and a pitch
    // of 128 pixels, the copy advances 400 bytes a row and the source 512.
    const std::size_t rowBytes = std::size_t{d.width} * 4u;
    if (!mLockedPixels || rowBytes == 0 || d.height == 0) return;
    // The kept copy has the decoders' layout and allocator, so it is freed as a decoded buffer is.
    if (!d.keptPixels) d.keptPixels = static_cast<std::uint8_t*>(std::malloc(rowBytes * d.height));
    // Without memory for the copy the pixels are simply not kept, and the Unlock goes on.
    if (!d.keptPixels) return;
    for (std::uint32_t y = 0; y < d.height; ++y)
        std::memcpy(d.keptPixels + y * rowBytes, mLockedPixels + std::size_t(y) * mLockedPitch, rowBytes);
}

bool TSurfaceTexture::IsLocked() const { return (mData->flags2 & TTextureData::kLocked) != 0; }

void TSurfaceTexture::LoadBeforeSizes() const {
    if (GetLoadState() != kAssetNotLoaded) return;
    // The loader owns the fields until it publishes the load state, so other threads wait for the load rather
    // than read sizes being written; the loader itself loads only a texture that has no size yet.
    const TLoader* loader = TLoader::GetInstance();
    const bool onLoader = loader && GetThreadNumber() == loader->GetLoaderThreadNumber();
    // On the loader thread, a texture whose sizes are already filled in answers from them, so
    // asking for the size inside OnLoaded does not start a second load.
    if (!onLoader || mData->width == 0 || mData->height == 0) LoadIfNeeded();
}

std::uint32_t TSurfaceTexture::GetWidth() const {
    LoadBeforeSizes();
    return mData->width;
}

std::uint32_t TSurfaceTexture::GetHeight() const {
    LoadBeforeSizes();
    return mData->height;
}

TString TSurfaceTexture::GetName() const { return mData->name; }

bool TSurfaceTexture::IsSlow() const {
    LoadIfNeeded();
    return (mData->flags & TTextureData::kSlow) != 0;
}

// Answered without a load, since Create sets this flag for kind 1 before the texture is handed
// out.
bool TSurfaceTexture::IsRenderTarget() const { return (mData->flags & TTextureData::kRenderTarget) != 0; }

bool TSurfaceTexture::HasAlpha() const {
    LoadIfNeeded();
    return (mData->flags & TTextureData::kAlpha) != 0;
}

bool TSurfaceTexture::IsNoRotate() const { return (mData->flags2 & TTextureData::kNoRotate) != 0; }

// False means the image fills its storage, and then neither output is written. Otherwise the first
// two values are the origin and the last two the scale, not a right and bottom edge.
bool TSurfaceTexture::GetSourceRect(float uvRect[4], bool* rotated) const {
    if (!(mData->flags & TTextureData::kScaled)) return false;
    *rotated = false;
    uvRect[0] = mData->u0;
    uvRect[1] = mData->v0;
    uvRect[2] = mData->scaleX;
    uvRect[3] = mData->scaleY;
    return true;
}

void TSurfaceTexture::GetStorageSize(std::uint32_t* width, std::uint32_t* height) const {
    LoadIfNeeded();
    *width = mData->storageWidth;
    *height = mData->storageHeight;
}

void TSurfaceTexture::Draw(const TDrawSpec& spec) {
    LoadIfNeeded();
    // A texture whose load failed has no storage and draws nothing.
    if (!mData->HasStorage() || !GetRendererData() || (mData->flags & TTextureData::kSlow)) return;
    TRenderer* renderer = TRenderer::Instance();
    if (!renderer->Is2d()) return;

    TVec2 corners[4];
    TVec2 uv[2];
    BuildVertices(spec, corners, uv);
    if (SoftwareCulling()) {
        TRect clip = renderer->GetClipRect();
        // An empty clip rectangle turns culling off instead of hiding the quad.
        if (clip.right > clip.left) {
            const TRect viewport = renderer->GetViewport();
            // The corners are relative to the viewport, so the clip rectangle is moved there too:
            // a clip edge at 150 with the viewport starting at 100 becomes 50.
            clip = TRect(clip.left - viewport.left, clip.top - viewport.top, clip.right - viewport.left,
                         clip.bottom - viewport.top);
            // The corners may be rotated, so their bounding box is tested. It can overlap the clip
            // rectangle where the quad itself does not, which costs a needless draw but loses
            // nothing.
            float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
            for (const TVec2& c : corners) {
                minX = std::min(minX, c.x);
                maxX = std::max(maxX, c.x);
                minY = std::min(minY, c.y);
                maxY = std::max(maxY, c.y);
            }
            if (minX > static_cast<float>(clip.right) || maxX < static_cast<float>(clip.left) ||
                minY > static_cast<float>(clip.bottom) || maxY < static_cast<float>(clip.top))
                return;
        }
    }
    TVertexColored vertices[4];
    MakeQuadVertices(vertices, corners, uv, spec.alpha, spec.color);

    std::shared_ptr<T2dEffect> effect = renderer->Get2dEffect();
    if (!effect) return;
    // Taking a shared pointer to itself requires that the texture is owned by one, as those made
    // by NewRegistered are.
    effect->SetTexture(std::static_pointer_cast<TTexture>(shared_from_this()));
    // The effect belongs to the renderer and is used by other draws, so a blend mode set for this
    // one is put back afterwards. A value of -1 in the request leaves the mode alone.
    int savedBlend = -1;
    if (spec.blendMode != -1) {
        savedBlend = effect->GetBlendMode();
        effect->SetBlendMode(spec.blendMode);
    }
    TVertexSet set;
    set.InitKind2(vertices, 4);
    // A fan over four corners gives the triangles 0-1-2 and 0-2-3, which is why the corners have
    // to run round the quad.
    renderer->DrawVertices(kPrimTriangleFan, set);
    if (savedBlend != -1) effect->SetBlendMode(savedBlend);
}

void TSurfaceTexture::CopyPixels(std::int32_t x, std::int32_t y, const TRect* sourceRect,
                                 const std::shared_ptr<TTexture>& destination) {
    LoadIfNeeded();
    if (!mData->HasStorage()) return;
    TRendererLockScope lock;
    std::shared_ptr<TSurfaceTexture> dest = ResolveSurfaceTexture(destination);
    if (!dest) return;
    // Copies are refused on the main thread while the renderer is drawing.
    if (GetRendererData() && TRenderer::Instance()->IsDrawing() && GetThreadNumber() == 0) return;
    TRect rect(0, 0, static_cast<std::int32_t>(GetWidth()), static_cast<std::int32_t>(GetHeight()));
    if (sourceRect) {
        rect = TRect(std::max(sourceRect->left, 0), std::max(sourceRect->top, 0),
                     std::min(sourceRect->right, static_cast<std::int32_t>(mData->width)),
                     std::min(sourceRect->bottom, static_cast<std::int32_t>(mData->height)));
    }
    // A negative target position cuts the source instead: x = -10 moves the left edge 10 pixels in
    // and starts writing at 0.
    if (x < 0) {
        rect.left -= x;
        x = 0;
    }
    if (y < 0) {
        rect.top -= y;
        y = 0;
    }
    const auto destWidth = static_cast<std::int32_t>(dest->GetWidth());
    const auto destHeight = static_cast<std::int32_t>(dest->GetHeight());
    // The part past the far edge is cut: a 50 pixel wide source from 0 at x = 80 in a target 100
    // wide ends at 20.
    if (rect.right - rect.left + x > destWidth) rect.right = destWidth - x + rect.left;
    if (rect.bottom - rect.top + y > destHeight) rect.bottom = destHeight - y + rect.top;
    // Clipping can leave nothing or even cross the edges, and then there is nothing to copy.
    if (rect.right <= rect.left || rect.bottom <= rect.top) return;
    mData->CopyPixelsTo(x, y, &rect, dest);
}

void TSurfaceTexture::Clear() {
    LoadIfNeeded();
    if (!mData->HasStorage()) return;
    // Render targets have no pixels in memory, so the renderer fills them with transparent black,
    // over the whole storage rather than just the image.
    if (mData->flags & TTextureData::kRenderTarget) {
        if (!GetRendererData()) return;
        TRenderer::Instance()->FillRect(TRect(0, 0, static_cast<std::int32_t>(mData->storageWidth),
                                              static_cast<std::int32_t>(mData->storageHeight)),
                                        TColor(0.0f, 0.0f, 0.0f, 0.0f),
                                        std::static_pointer_cast<TTexture>(shared_from_this()));
        return;
    }
    mData->Clear();
}

bool TSurfaceTexture::Save(const TString& fileName, float quality) {
    TRendererLockScope lock;
    LoadIfNeeded();
    if (!Contains(fileName, ".jpg") && !Contains(fileName, ".png")) {
        DebugOut("TSurfaceTexture::Save only supports .jpg and .png files");
        return false;
    }
    std::uint32_t* pixels = nullptr;
    std::int32_t pitch = 0;
    // A reading lock also admits render targets and leaves the kept copy alone. It fails when the
    // texture is already locked, and then no file is written.
    if (!Lock(&pixels, &pitch, 1)) return false;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(pixels);
    const std::uint32_t pitchBytes = static_cast<std::uint32_t>(pitch) * 4;
    const bool written = Contains(fileName, ".jpg")
                             ? WriteJpeg(fileName, quality, mData->width, mData->height, pitchBytes, bytes)
                             : WritePng(fileName, quality, mData->width, mData->height, pitchBytes, bytes);
    // Reached whether or not the writing succeeded, so a failed write does not leave the texture
    // locked.
    Unlock();
    return written;
}

std::shared_ptr<TSurfaceTexture> ResolveSurfaceTexture(const std::shared_ptr<TTexture>& texture) {
    std::shared_ptr<TTexture> t = texture;
    // Proxies of proxies are followed; the depth guards against a cycle.
    for (int depth = 0; t && depth < 16; ++depth) {
        if (CheckedCast<TSurfaceTexture>(t.get())) return std::static_pointer_cast<TSurfaceTexture>(t);
        auto* proxy = CheckedCast<TProxyTexture>(t.get());
        if (!proxy) return nullptr;
        // A proxy without a target ends the loop, and the result is null.
        t = proxy->GetTarget();
    }
    return nullptr;
}

void RegisterTextureFactories(TAssetManager& manager) {
    // The lambda captures nothing, so the manager may call it long after this function has
    // returned. It does not look for the file, unlike LoadFromFile, and leaves the texture out of
    // the cache itself.
    const TAssetFactory factory = [](const TString& fileName) -> TAssetPtr {
        std::shared_ptr<TSurfaceTexture> texture = TSurfaceTexture::NewRegistered(fileName, true);
        texture->GetData()->name = fileName;
        texture->GetData()->flags |= TTextureData::kAlphaFromFile;
        if (!HasNoQueue(fileName)) texture->RequestLoad(false);
        return texture;
    };
    for (const char* extension : {"png", "jpg", "jp2", "pvr"}) manager.RegisterFactory(extension, factory);
}

}  // namespace TS50
