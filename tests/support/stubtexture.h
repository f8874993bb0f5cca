#pragma once

#include <cstdint>
#include <memory>

#include "core/render/texture.h"

namespace TS50::testing {

// A texture of a given size, name and alpha that draws, copies, clears and saves nothing and cannot be locked.
// Tests and benchmarks derive from it and override only what they exercise.
class StubTexture : public TTexture {
public:
    StubTexture(std::uint32_t width, std::uint32_t height, const char* name = "", bool alpha = false)
        : mWidth(width), mHeight(height), mName(name), mAlpha(alpha) {}

    void Draw(const TDrawSpec&) override {}
    void CopyPixels(std::int32_t, std::int32_t, const TRect*, const std::shared_ptr<TTexture>&) override {}
    bool Lock(std::uint32_t**, std::int32_t*, int) override { return false; }
    void Unlock() override {}
    std::uint32_t GetWidth() const override { return mWidth; }
    std::uint32_t GetHeight() const override { return mHeight; }
    TString GetName() const override { return mName; }
    bool IsSlow() const override { return false; }
    bool IsRenderTarget() const override { return false; }
    bool HasAlpha() const override { return mAlpha; }
    void Clear() override {}
    bool Save(const TString&, float) override { return false; }
    bool GetSourceRect(float[4], bool*) const override { return false; }

protected:
    std::uint32_t mWidth, mHeight;

private:
    TString mName;
    bool mAlpha;
};

}  // namespace TS50::testing
