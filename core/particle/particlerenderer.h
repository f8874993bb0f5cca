#pragma once

#include <cstdint>
#include <memory>

#include "core/base/tstring.h"
#include "core/base/vec.h"
#include "core/render/drawcache.h"

namespace TS50 {

class TParticleCollection;
class TTexture;

// Draws a particle system's living particles and declares the members it needs at the start of every record.
class TParticleRenderer {
public:
    virtual ~TParticleRenderer() = default;
    // Draws the living particles of the collection, offset by origin, with every alpha scaled by alpha.
    virtual void Render(const TVec3& origin, float alpha, const TParticleCollection& particles) = 0;
    virtual void SetTexture(const std::shared_ptr<TTexture>& texture) = 0;
    // A named option with count floats; names the renderer does not know are ignored.
    virtual void SetOption(const TString& name, const float* values, int count) = 0;
    // The values every new particle starts with, over the first floats of its record.
    virtual const float* GetDefaultRecord() const = 0;
    virtual int GetDefaultRecordSize() const = 0;
    // Lua text that allocates the renderer's members, run before the effect script.
    virtual TString GetInitString() const = 0;
};

// One frame of an animated texture as particles need it: its registration point and size, the texture it draws
// from (a rectangle of a sheet or an atlas page) and whether it lies turned a quarter there.
struct TParticleFrame {
    TVec2 registration;
    TVec2 size;
    std::shared_ptr<TTexture> texture;  // empty: a frame without a picture, never drawn
    bool rotated = false;
};

// Describes a frame of an animated texture for drawing, leaving its current frame alone; an index outside its
// frames gives frame 0. False for a texture that is not animated, which is drawn whole.
bool SelectParticleFrame(TTexture& texture, int frame, TParticleFrame* out);

// Draws every particle as a textured, coloured, turned quad through the renderer's 2D effect. Record: position
// (2 floats), up (2), scale (1), colour (4), frame (1). All 2D particle renderers share one vertex array and one
// index array that grow to twice the largest capacity asked for and never shrink while a renderer lives; texture
// coordinates and indices are written when they grow, so a frame of a plain texture writes only positions and
// colours. Particles of an animated texture are drawn in runs of equal frame, each from its frame's own texture
// (a rectangle of a sheet or an atlas page). Draws are
// split so that no draw holds more indices than the renderer takes at once. With the setting
// "brokenindexedverts" each particle is six vertices drawn without an index array.
class T2dParticleRenderer final : public TParticleRenderer {
public:
    static constexpr int kRecordFloats = 10;
    // Particles per draw: as many as the renderer takes indices for in one draw (16-bit indices reach no further).
    static constexpr int kMaxQuadsPerDraw = static_cast<int>(TDrawCache::kMaxIndices / 6);

    T2dParticleRenderer();
    ~T2dParticleRenderer() override;
    T2dParticleRenderer(const T2dParticleRenderer&) = delete;
    T2dParticleRenderer& operator=(const T2dParticleRenderer&) = delete;

    void Render(const TVec3& origin, float alpha, const TParticleCollection& particles) override;
    void SetTexture(const std::shared_ptr<TTexture>& texture) override;
    // "blendmode": the first value truncated to an integer.
    void SetOption(const TString& name, const float* values, int count) override;
    const float* GetDefaultRecord() const override { return kDefaultRecord; }
    int GetDefaultRecordSize() const override { return kRecordFloats; }
    TString GetInitString() const override;

    int GetBlendMode() const { return mBlendMode; }
    const TVec2& GetTextureSize() const { return mTextureSize; }
    bool UsesIndexedVertices() const { return !mBrokenIndexedVerts; }
    // Particles the shared arrays hold now.
    static int GetSharedQuadCapacity();

private:
    static const float kDefaultRecord[kRecordFloats];

    int mBlendMode = 0;
    TVec2 mTextureSize{1.0f, 1.0f};
    bool mBrokenIndexedVerts;
    std::shared_ptr<TTexture> mTexture;
};

}  // namespace TS50
