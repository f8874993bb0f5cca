/*
 * Holds a picture in a device texture and moves its pixels to and from PNG files. Load decodes the
 * file, has Create make a texture of that size and copies the rows in; Save reads them back. Both
 * reach the pixels through Lock and must pair each successful Lock with Unlock.
 */
#include "game/startup/testpicture.h"

#include <cstring>

#include "core/base/debuglog.h"
#include "core/image/imagefile.h"
#include "platform/render/renderhost.h"

namespace Brassmoor {

using namespace TS50;

std::shared_ptr<TestPicture> TestPicture::Create(std::uint32_t width, std::uint32_t height) {
    TRenderHost* renderHost = GetRenderHost();
    host::IDirect3DDevice9* device = renderHost ? renderHost->GetDevice() : nullptr;
    if (!device || width == 0 || height == 0) return nullptr;
    // The constructor is private, so std::make_shared cannot be used. If the texture fails below,
    // the shared pointer deletes the picture, whose destructor accepts a null texture.
    std::shared_ptr<TestPicture> picture(new TestPicture());
    picture->mWidth = width;
    picture->mHeight = height;
    if (device->CreateTexture(width, height, 1, 0, host::D3DFMT_A8R8G8B8, host::D3DPOOL_MANAGED, &picture->mTexture,
                              nullptr) < 0)
        return nullptr;
    return picture;
}

std::shared_ptr<TestPicture> TestPicture::Load(const TString& fileName) {
    std::uint8_t* pixels = nullptr;
    std::uint32_t width = 0, height = 0;
    if (!ReadPng(fileName, &pixels, &width, &height, nullptr)) {
        DebugOut(TString::Format("Picture %s could not be read.", fileName));
        return nullptr;
    }
    std::shared_ptr<TestPicture> picture = Create(width, height);
    if (picture) {
        picture->mName = fileName;
        std::uint32_t* target = nullptr;
        std::int32_t pitch = 0;
        if (picture->Lock(&target, &pitch, 2)) {
            // Copied row by row, since a texture row may be longer than the picture's. target
            // counts pixels and pixels counts bytes: with width 100 and pitch 128, row 2 goes from
            // byte 800 to pixel 256.
            for (std::uint32_t y = 0; y < height; ++y)
                std::memcpy(target + y * pitch, pixels + y * width * 4, width * 4);
            picture->Unlock();
        }
    } else {
        DebugOut(TString::Format("Picture %s: no device to hold it.", fileName));
    }
    // The decoded pixels belong to this function and are freed whether or not a texture was made.
    FreePngPixels(pixels);
    return picture;
}

TestPicture::~TestPicture() {
    if (mTexture) mTexture->Release();
}

bool TestPicture::Lock(std::uint32_t** pixels, std::int32_t* pitch, int mode) {
    host::D3DLOCKED_RECT locked{};
    // Mode 1 locks for reading only; other modes allow writing. The pitch is handed out in pixels,
    // so the device's byte count is divided by 4.
    if (!mTexture || mTexture->LockRect(0, &locked, nullptr, mode == 1 ? host::D3DLOCK_READONLY : 0) < 0) return false;
    *pixels = static_cast<std::uint32_t*>(locked.pBits);
    *pitch = locked.Pitch / 4;
    return true;
}

// Call only after a Lock that returned true; the texture is not tested here.
void TestPicture::Unlock() { mTexture->UnlockRect(0); }

bool TestPicture::Save(const TString& fileName) {
    std::uint32_t* pixels = nullptr;
    std::int32_t pitch = 0;
    if (!Lock(&pixels, &pitch, 1)) return false;
    // WritePng gets the row length in bytes, so the pitch from Lock is multiplied by 4 again.
    const bool written = WritePng(fileName, 1.0f, mWidth, mHeight, static_cast<std::uint32_t>(pitch) * 4,
                                  reinterpret_cast<const std::uint8_t*>(pixels));
    Unlock();
    return written;
}

}  // namespace Brassmoor
