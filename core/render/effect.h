#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/base/color.h"
#include "core/base/rtti.h"
#include "core/base/tstring.h"
#include "core/render/light.h"

namespace TsProtoBuf {
class Effect;
}

namespace TS50 {

class TTexture;
class TRendererImpl;
class TRendererData;
class TVertexSet;

// The render-state object that geometry is drawn under: blending, alpha test, culling, depth and, in the
// subclasses, texture sampling, lighting and material. Effects are always held by shared pointers.
//
// An effect may have a parent: a draw makes one pass per effect from the current one up the parent chain,
// sending the same vertices with each effect's settings. Every setting change marks the effect changed; the
// renderer consumes the mark at its next draw (ConsumeChanged) and flushes batched vertices first.
//
// Engine values: blend mode 0 normal, 1 opaque, 2 additive alpha, 3 subtractive, 4 multiplicative, 5 copy,
// 6 alpha accumulation; cull mode 1 none, 2 clockwise, 3 counter-clockwise; -1 for a value read from a model
// file that the engine does not know.
class TEffect : public std::enable_shared_from_this<TEffect> {
    TS_DECLARE_ROOT_CLASS(TEffect)

public:
    // No parent; blend mode 0, cull mode 1, colour and alpha write on, depth test and write off, alpha-test
    // reference 1, not changed.
    TEffect();
    // Copies every field, the parent shared; the copy has its own self reference.
    TEffect(const TEffect& other);
    TEffect& operator=(const TEffect&) = delete;
    virtual ~TEffect();

    // A copy of this effect, of the same class, in a new shared pointer.
    virtual std::shared_ptr<TEffect> Clone() const;
    // Hands the settings to the device side's pending state. True: the renderer batches the vertices itself;
    // false: it calls DrawGeometry instead.
    virtual bool Apply(TRendererImpl& impl, TRendererData& state);
    // The effect's own drawing of a pass whose Apply answered false. Does nothing here.
    virtual void DrawGeometry(TRendererData& state, int primitive, const TVertexSet& vertices,
                              const std::uint16_t* indices, int indexCount);
    // True once after a change of this effect or, failing that, of the nearest changed effect up the chain;
    // clears only the flag it reports.
    virtual bool ConsumeChanged();
    // The state for 3D meshes: cull counter-clockwise, depth test and depth write on.
    virtual void SetDefaults();
    // Texture of the pass; none here. A reference, so that a draw reads it without touching its count.
    virtual const std::shared_ptr<TTexture>& GetTexture() const;
    // Writes the common render states and, recursively, the parent. Alpha write and the alpha-test reference are
    // not stored.
    virtual void SaveToProtoBuf(TsProtoBuf::Effect& message) const;
    // Reads what SaveToProtoBuf writes. modelFile names the model the message came from; textures are looked up
    // next to it.
    virtual void LoadFromProtoBuf(const TString& modelFile, const TsProtoBuf::Effect& message);

    // The effect class that the message's sub-messages name, loaded from it; empty (with a log line where the
    // message names a class that cannot be made) when no effect can be made.
    static std::shared_ptr<TEffect> CreateFromProtoBuf(const TString& modelFile, const TsProtoBuf::Effect& message);

    // Marks the effect changed when the parent differs from the current one.
    void SetParent(const std::shared_ptr<TEffect>& parent);
    const std::shared_ptr<TEffect>& GetParent() const { return mParent; }

    // Stores the mode, then the alpha-test reference: 0 for modes 1 and 5 (no blending, copy), else 1. Each
    // marks the effect changed only when it differs.
    void SetBlendMode(int mode);
    int GetBlendMode() const { return mBlendMode; }

    // Each setter marks the effect changed only when the value differs.
    void SetCullMode(int mode);
    int GetCullMode() const { return mCullMode; }
    void SetColorWrite(bool on);
    bool GetColorWrite() const { return mColorWrite; }
    void SetAlphaWrite(bool on);
    bool GetAlphaWrite() const { return mAlphaWrite; }
    void SetDepthTest(bool on);
    bool GetDepthTest() const { return mDepthTest; }
    void SetDepthWrite(bool on);
    bool GetDepthWrite() const { return mDepthWrite; }
    void SetAlphaTestRef(std::uint8_t ref);
    std::uint8_t GetAlphaTestRef() const { return mAlphaRef; }

    // Sets the changed flag without another change (a holder that edited state the effect cannot see).
    void MarkChanged() { mChanged = true; }
    bool IsChanged() const { return mChanged; }

protected:
    // Stores value in field, marking the effect changed when it differs.
    template <class T>
    void Change(T& field, const T& value) {
        if (!(field == value)) {
            field = value;
            mChanged = true;
        }
    }

private:
    std::shared_ptr<TEffect> mParent;
    int mBlendMode = 0;
    int mCullMode = 1;
    bool mColorWrite = true;
    bool mAlphaWrite = true;
    bool mDepthTest = false;
    bool mDepthWrite = false;
    std::uint8_t mAlphaRef = 1;
    bool mChanged = false;
};

// An effect with one texture and its sampling: filter 0 point, 1 linear; address modes 0 clamp, 1 wrap,
// 2 mirror. Only ever a base: a model file that holds a bare basic effect is refused.
class TBasicEffect : public TEffect {
    TS_DECLARE_CLASS(TBasicEffect, TEffect)

public:
    // No texture, filter 1, address modes 0, 0; the render states of TEffect's constructor.
    TBasicEffect() = default;
    TBasicEffect(const TBasicEffect&) = default;

    std::shared_ptr<TEffect> Clone() const override;
    // Texture filter and stage-0 address modes, then TEffect's settings.
    bool Apply(TRendererImpl& impl, TRendererData& state) override;
    // Address modes U and V 1 (wrap), then TEffect's defaults.
    void SetDefaults() override;
    const std::shared_ptr<TTexture>& GetTexture() const override { return mTexture; }
    void SaveToProtoBuf(TsProtoBuf::Effect& message) const override;
    void LoadFromProtoBuf(const TString& modelFile, const TsProtoBuf::Effect& message) override;

    // Sets the texture without marking the effect changed: the renderer compares textures itself.
    void SetTexture(const std::shared_ptr<TTexture>& texture) { mTexture = texture; }

    // Each setter marks the effect changed only when the value differs.
    void SetTextureFilter(int filter) { Change(mFilter, filter); }
    int GetTextureFilter() const { return mFilter; }
    void SetAddressModes(int u, int v) {
        Change(mAddressU, u);
        Change(mAddressV, v);
    }
    int GetAddressU() const { return mAddressU; }
    int GetAddressV() const { return mAddressV; }

private:
    std::shared_ptr<TTexture> mTexture;
    int mFilter = 1;
    int mAddressU = 0;
    int mAddressV = 0;
};

// The renderer's 2D effect: a basic effect under its own class name, with no state of its own.
class T2dEffect : public TBasicEffect {
    TS_DECLARE_CLASS(T2dEffect, TBasicEffect)

public:
    static std::shared_ptr<T2dEffect> Create();

    T2dEffect() = default;
    T2dEffect(const T2dEffect&) = default;

    std::shared_ptr<TEffect> Clone() const override;
    // Also marks the message as a 2D effect, so that it reads back as one and not as a bare basic effect.
    void SaveToProtoBuf(TsProtoBuf::Effect& message) const override;
};

// A lit 3D effect: material, up to four own lights (sent before the scene's), an own ambient colour and a shade
// mode (1 flat, 2 Gouraud). Constructed with the 3D mesh defaults (SetDefaults).
class T3dEffect : public TBasicEffect {
    TS_DECLARE_CLASS(T3dEffect, TBasicEffect)

public:
    static constexpr int kOwnLights = 4;

    static std::shared_ptr<TEffect> Create();

    T3dEffect();
    T3dEffect(const T3dEffect&) = default;

    std::shared_ptr<TEffect> Clone() const override;
    // TBasicEffect's settings, material, shade mode, ambient colour, then at most four enabled lights: the own
    // ones first, then the renderer's scene lights.
    bool Apply(TRendererImpl& impl, TRendererData& state) override;
    void SaveToProtoBuf(TsProtoBuf::Effect& message) const override;
    void LoadFromProtoBuf(const TString& modelFile, const TsProtoBuf::Effect& message) override;

    void SetShadeMode(int mode) { Change(mShadeMode, mode); }
    int GetShadeMode() const { return mShadeMode; }
    void SetMaterial(const TMaterial& material) { Change(mMaterial, material); }
    const TMaterial& GetMaterial() const { return mMaterial; }
    // An index outside 0..3 is ignored.
    void SetLight(int index, const TLight& light);
    const TLight& GetLight(int index) const { return mLights[index]; }
    void SetAmbient(const TColor& color) { Change(mAmbient, color); }
    const TColor& GetAmbient() const { return mAmbient; }
    void SetUseOwnAmbient(bool on) { Change(mUseOwnAmbient, on); }
    bool GetUseOwnAmbient() const { return mUseOwnAmbient; }

private:
    TMaterial mMaterial;
    TLight mLights[kOwnLights];
    TColor mAmbient;
    bool mUseOwnAmbient = false;
    int mShadeMode = 2;
};

// A 3D effect for the silhouette outline of a mesh in the ink colour and width, flat and unculled.
class TInkingEffect : public T3dEffect {
    TS_DECLARE_CLASS(TInkingEffect, T3dEffect)

public:
    static std::shared_ptr<TEffect> Create();

    TInkingEffect();
    TInkingEffect(const TInkingEffect&) = default;

    std::shared_ptr<TEffect> Clone() const override;
    // Makes material and ambient the ink colour, applies T3dEffect's settings with flat shading and no culling,
    // and answers false: the pass is the effect's own drawing of the mesh's silhouette.
    bool Apply(TRendererImpl& impl, TRendererData& state) override;
    // Draws the silhouette of the mesh (32-byte vertices, triangles of three indices or of consecutive vertices)
    // as ribbons of the ink width and colour in the viewport's pixels; the renderer's transforms are restored
    // afterwards. Vertex sets of other layouts are refused with a log line.
    void DrawGeometry(TRendererData& state, int primitive, const TVertexSet& vertices, const std::uint16_t* indices,
                      int indexCount) override;
    void SaveToProtoBuf(TsProtoBuf::Effect& message) const override;
    void LoadFromProtoBuf(const TString& modelFile, const TsProtoBuf::Effect& message) override;

    void SetInkColor(const TColor& color) { Change(mInkColor, color); }
    const TColor& GetInkColor() const { return mInkColor; }
    void SetInkWidth(float width) { Change(mInkWidth, width); }
    float GetInkWidth() const { return mInkWidth; }

private:
    TColor mInkColor{0.0f, 0.0f, 0.0f, 1.0f};
    float mInkWidth = 3.0f;
};

// The toon-shading effect: a texture, a shading texture for the device's toon path, up to three own lights,
// material and an own ambient colour. Constructed with the 3D mesh defaults.
class TToonShadingEffect : public TEffect {
    TS_DECLARE_CLASS(TToonShadingEffect, TEffect)

public:
    static constexpr int kOwnLights = 3;

    static std::shared_ptr<TEffect> Create();

    TToonShadingEffect();
    TToonShadingEffect(const TToonShadingEffect&) = default;

    std::shared_ptr<TEffect> Clone() const override;
    // Shading texture, bound texture, at most three enabled lights (own first), own ambient when switched on,
    // material, toon shade mode, then TEffect's settings.
    bool Apply(TRendererImpl& impl, TRendererData& state) override;
    const std::shared_ptr<TTexture>& GetTexture() const override { return mTexture; }
    void SaveToProtoBuf(TsProtoBuf::Effect& message) const override;
    void LoadFromProtoBuf(const TString& modelFile, const TsProtoBuf::Effect& message) override;

    void SetTexture(const std::shared_ptr<TTexture>& texture) { mTexture = texture; }
    void SetShadingTexture(const std::shared_ptr<TTexture>& texture) { mShadingTexture = texture; }
    const std::shared_ptr<TTexture>& GetShadingTexture() const { return mShadingTexture; }
    void SetMaterial(const TMaterial& material) { Change(mMaterial, material); }
    const TMaterial& GetMaterial() const { return mMaterial; }
    // An index outside 0..2 is ignored.
    void SetLight(int index, const TLight& light);
    const TLight& GetLight(int index) const { return mLights[index]; }
    void SetAmbient(const TColor& color) { Change(mAmbient, color); }
    const TColor& GetAmbient() const { return mAmbient; }
    void SetUseOwnAmbient(bool on) { Change(mUseOwnAmbient, on); }
    bool GetUseOwnAmbient() const { return mUseOwnAmbient; }

private:
    std::shared_ptr<TTexture> mTexture;
    std::shared_ptr<TTexture> mShadingTexture;
    TLight mLights[kOwnLights];
    TMaterial mMaterial;
    bool mUseOwnAmbient = false;
    TColor mAmbient;
};

// How effects loaded from a model file find their textures by asset name: by default the texture assets (names
// from data, so they stay inside the asset tree); tests may install their own.
using TEffectTextureLookup = std::function<std::shared_ptr<TTexture>(const TString& name)>;
void SetEffectTextureLookup(TEffectTextureLookup lookup);

}  // namespace TS50
