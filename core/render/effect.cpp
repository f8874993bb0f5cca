/*
 * Effects hold render state, textures, lights and materials, may be chained through a parent, and
 * convert themselves to and from protobuf messages. Saving and loading follow the class hierarchy:
 * a class handles its own part and calls its base for the rest, and TEffect recurses into the
 * parent. Loading starts in CreateFromProtoBuf, which picks the class from the parts present and
 * then lets the new effect read the message. Texture names from a model are checked before they
 * are looked up. ConsumeChanged hands a pending change on once, looking at the effect before its
 * parents.
 */
#include "core/render/effect.h"

#include <cstring>
#include <utility>

#include "core/base/debuglog.h"
#include "core/render/effectconvert.h"
#include "core/render/texture.h"
#include "proto/color.pb.h"
#include "proto/effect.pb.h"
#include "proto/material.pb.h"

namespace TS50 {

namespace {

TEffectTextureLookup& TextureLookup() {
    // A function-local static is built on first use, so the lookup can be set or read even while
    // other globals are still being initialised.
    static TEffectTextureLookup lookup;
    return lookup;
}

// Texture names in a model file are asset names. A name that reaches outside the assets (a raw disk path "::",
// or a folder alias such as "user:") is refused, so a model file cannot make the engine read arbitrary files.
bool IsAssetName(const TString& name) { return std::strchr(name.CStr(), ':') == nullptr; }

std::shared_ptr<TTexture> FindTexture(const TString& name) {
    const TEffectTextureLookup& lookup = TextureLookup();
    // An installed lookup replaces TTexture::Get entirely: when it returns null, no second search
    // follows.
    return lookup ? lookup(name) : TTexture::Get(name, TAssetNameSource::kData);
}

bool CheckAssetName(const TString& name, const char* what) {
    if (IsAssetName(name)) return true;
    DebugOut(TString::Format("%s: texture name '%s' is not an asset name; ignored.", what, name));
    return false;
}

std::shared_ptr<TTexture> LoadModelTexture(const TString& name, const char* what) {
    // A refused name gives null, just like a texture that was not found.
    return CheckAssetName(name, what) ? FindTexture(name) : nullptr;
}

bool GetTextureName(const std::shared_ptr<TTexture>& texture, TString& name) {
    // The name is left untouched when there is no texture, and the savers then leave the message
    // field unset.
    if (!texture) return false;
    name = texture->GetName();
    return true;
}

// The folder of a model file: the text before its last "/", or nothing when it has none.
TString FolderOf(const TString& modelFile) {
    const char* text = modelFile.CStr();
    const char* slash = std::strrchr(text, '/');
    // The slash itself is dropped: "models/tree.p3d" gives "models", and "tree.p3d" gives an empty
    // string.
    return slash ? TString(text, static_cast<std::int32_t>(slash - text)) : TString();
}

// Writes a light slot only when the index is inside the array.
template <int N>
void SetLightSlot(TLight (&lights)[N], int index, const TLight& light, bool& changed) {
    if (index < 0 || index >= N) return;
    // The flag is only raised here, so the caller starts it at false. Writing an equal light
    // leaves it alone.
    if (lights[index] != light) {
        lights[index] = light;
        changed = true;
    }
}

TLight DisabledLight() {
    TLight light;
    light.enabled = false;
    return light;
}

}  // namespace

// Textures that effects already hold are not looked up again. Setting an empty lookup brings
// TTexture::Get back.
void SetEffectTextureLookup(TEffectTextureLookup lookup) { TextureLookup() = std::move(lookup); }

// ---- TEffect

TEffect::TEffect() = default;

// The shared_from_this base starts fresh, so the copy belongs to its own shared_ptr. The parent is
// shared with the original, not cloned, and a pending change is carried over.
TEffect::TEffect(const TEffect& other)
    : std::enable_shared_from_this<TEffect>(),
      mParent(other.mParent),
      mBlendMode(other.mBlendMode),
      mCullMode(other.mCullMode),
      mColorWrite(other.mColorWrite),
      mAlphaWrite(other.mAlphaWrite),
      mDepthTest(other.mDepthTest),
      mDepthWrite(other.mDepthWrite),
      mAlphaRef(other.mAlphaRef),
      mChanged(other.mChanged) {}

TEffect::~TEffect() = default;

// Each concrete class overrides this with its own type; a subclass without an override would be
// cloned as its base and lose its own fields.
std::shared_ptr<TEffect> TEffect::Clone() const { return std::make_shared<TEffect>(*this); }

void TEffect::DrawGeometry(TRendererData&, int, const TVertexSet&, const std::uint16_t*, int) {}

// One call clears one flag, the nearest that is set. If both an effect and its parent have
// changed, the first two calls return true and the third returns false.
bool TEffect::ConsumeChanged() {
    if (mChanged) {
        mChanged = false;
        return true;
    }
    return mParent ? mParent->ConsumeChanged() : false;
}

void TEffect::SetDefaults() {
    Change(mCullMode, 3);
    Change(mDepthTest, true);
    Change(mDepthWrite, true);
}

const std::shared_ptr<TTexture>& TEffect::GetTexture() const {
    // The result is a reference, so the empty pointer has to outlive the call.
    static const std::shared_ptr<TTexture> none;
    return none;
}

void TEffect::SetParent(const std::shared_ptr<TEffect>& parent) {
    // A chain that leads back to this effect would make every pass loop and every save run forever.
    for (const TEffect* e = parent.get(); e; e = e->mParent.get()) {
        // The walk starts at the new parent itself, so an effect given as its own parent is caught
        // too. It ends because loops are kept out whenever a parent is set.
        if (e == this) {
            DebugOut(TString::Format("TEffect::SetParent: %s would become its own ancestor; parent not set.",
                                     GetClassName()));
            return;
        }
    }
    if (mParent != parent) {
        mParent = parent;
        mChanged = true;
    }
}

void TEffect::SetBlendMode(int mode) {
    Change(mBlendMode, mode);
    // This replaces a reference set earlier, so SetAlphaTestRef has to come after SetBlendMode to
    // have effect. Modes 1 and 5 get 0, the others 1.
    Change(mAlphaRef, std::uint8_t(mode == 1 || mode == 5 ? 0 : 1));
}

void TEffect::SetCullMode(int mode) { Change(mCullMode, mode); }
void TEffect::SetColorWrite(bool on) { Change(mColorWrite, on); }
void TEffect::SetAlphaWrite(bool on) { Change(mAlphaWrite, on); }
void TEffect::SetDepthTest(bool on) { Change(mDepthTest, on); }
void TEffect::SetDepthWrite(bool on) { Change(mDepthWrite, on); }
void TEffect::SetAlphaTestRef(std::uint8_t ref) { Change(mAlphaRef, ref); }

// The alpha-write flag and the alpha-test reference are not stored, so an effect made from the
// message has the values its constructor gave it.
void TEffect::SaveToProtoBuf(TsProtoBuf::Effect& message) const {
    TsProtoBuf::AbstractEffect& abstract = *message.mutable_abstract_effect();
    abstract.set_depth_write(mDepthWrite);
    abstract.set_depth_test(mDepthTest);
    abstract.set_color_write(mColorWrite);
    abstract.set_blend_mode(static_cast<TsProtoBuf::BlendMode>(BlendModeToProto(mBlendMode)));
    abstract.set_cull_mode(static_cast<TsProtoBuf::CullMode>(CullModeToProto(mCullMode)));
    // mutable_parent creates the submessage, so it is called only when there is a parent;
    // otherwise has_parent would be true on loading.
    if (mParent) mParent->SaveToProtoBuf(*message.mutable_parent());
}

void TEffect::LoadFromProtoBuf(const TString& modelFile, const TsProtoBuf::Effect& message) {
    // Protobuf returns a default instance for an absent part, so these fields are overwritten with
    // defaults even when the message lacks it.
    const TsProtoBuf::AbstractEffect& abstract = message.abstract_effect();
    Change(mDepthWrite, abstract.depth_write());
    Change(mDepthTest, abstract.depth_test());
    Change(mColorWrite, abstract.color_write());
    // Not SetBlendMode: the alpha-test reference is not part of the message and keeps its value.
    Change(mBlendMode, BlendModeFromProto(abstract.blend_mode()));
    Change(mCullMode, CullModeFromProto(abstract.cull_mode()));
    // Without a parent in the message the current one stays. A parent that cannot be made comes
    // back as null and clears it.
    if (message.has_parent()) SetParent(CreateFromProtoBuf(modelFile, message.parent()));
}

std::shared_ptr<TEffect> TEffect::CreateFromProtoBuf(const TString& modelFile, const TsProtoBuf::Effect& message) {
    std::shared_ptr<TEffect> effect;
    // The most derived part is tested first, because a saved effect also carries the parts of its
    // bases. An inking effect has inking, 3D, basic and abstract parts, and testing the 3D part
    // earlier would load it as a plain T3dEffect.
    if (message.has_inking_effect()) {
        effect = TInkingEffect::Create();
    } else if (message.has_toon_shading_effect()) {
        effect = TToonShadingEffect::Create();
    } else if (message.has_effect3d()) {
        effect = T3dEffect::Create();
    } else if (message.has_effect2d()) {
        effect = T2dEffect::Create();
    } else if (message.has_basic_effect()) {
        DebugOut("An un-subclassed TBasicEffect was found in the p3d file.  TBasicEffects cannot be instantiated.");
        return nullptr;
    } else if (message.has_abstract_effect()) {
        effect = std::make_shared<TEffect>();
    } else {
        DebugOut(TString::Format("An effect without any effect part was found in %s; no effect made.", modelFile));
        return nullptr;
    }
    // The call is virtual, so the class chosen above reads its own part and its bases read theirs.
    effect->LoadFromProtoBuf(modelFile, message);
    return effect;
}

// ---- TBasicEffect

std::shared_ptr<TEffect> TBasicEffect::Clone() const { return std::make_shared<TBasicEffect>(*this); }

void TBasicEffect::SetDefaults() {
    SetAddressModes(1, 1);
    TEffect::SetDefaults();
}

void TBasicEffect::SaveToProtoBuf(TsProtoBuf::Effect& message) const {
    TsProtoBuf::BasicEffect& basic = *message.mutable_basic_effect();
    basic.set_filter(static_cast<TsProtoBuf::TextureFilter>(TextureFilterToProto(mFilter)));
    basic.set_address_u(static_cast<TsProtoBuf::TextureAddress>(TextureAddressToProto(mAddressU)));
    basic.set_address_v(static_cast<TsProtoBuf::TextureAddress>(TextureAddressToProto(mAddressV)));
    TString name;
    if (GetTextureName(mTexture, name)) basic.set_texture(name.CStr());
    TEffect::SaveToProtoBuf(message);
}

void TBasicEffect::LoadFromProtoBuf(const TString& modelFile, const TsProtoBuf::Effect& message) {
    const TsProtoBuf::BasicEffect& basic = message.basic_effect();
    Change(mFilter, TextureFilterFromProto(basic.filter()));
    Change(mAddressU, TextureAddressFromProto(basic.address_u()));
    Change(mAddressV, TextureAddressFromProto(basic.address_v()));
    if (basic.has_texture()) {
        const TString name(basic.texture().c_str());
        // Only the name from the message is checked; the folder put in front of it comes from the
        // caller's modelFile. A refused name leaves the current texture in place.
        if (CheckAssetName(name, "TBasicEffect")) {
            // The model's own folder is tried before the name as given: for "models/tree.p3d" and
            // "bark.png", first "models/bark.png", then "bark.png". If both fail, the texture is
            // null.
            mTexture = FindTexture(FolderOf(modelFile) + "/" + name);
            if (!mTexture) mTexture = FindTexture(name);
        }
    }
    TEffect::LoadFromProtoBuf(modelFile, message);
}

// ---- T2dEffect

std::shared_ptr<T2dEffect> T2dEffect::Create() { return std::make_shared<T2dEffect>(); }

std::shared_ptr<TEffect> T2dEffect::Clone() const { return std::make_shared<T2dEffect>(*this); }

void T2dEffect::SaveToProtoBuf(TsProtoBuf::Effect& message) const {
    // The part is left empty: its presence alone tells CreateFromProtoBuf to make a T2dEffect.
    message.mutable_effect2d();
    TBasicEffect::SaveToProtoBuf(message);
}

// ---- T3dEffect

std::shared_ptr<TEffect> T3dEffect::Create() { return std::make_shared<T3dEffect>(); }

T3dEffect::T3dEffect() {
    // Every slot starts disabled and stays so until SetLight fills it.
    for (TLight& light : mLights) light = DisabledLight();
    TBasicEffect::SetDefaults();
}

std::shared_ptr<TEffect> T3dEffect::Clone() const { return std::make_shared<T3dEffect>(*this); }

// An index outside the array is ignored, and the effect is marked changed only when the stored
// light really differs.
void T3dEffect::SetLight(int index, const TLight& light) {
    bool changed = false;
    SetLightSlot(mLights, index, light, changed);
    if (changed) MarkChanged();
}

// Lights are not written, so they have to be set again on an effect made from the message.
void T3dEffect::SaveToProtoBuf(TsProtoBuf::Effect& message) const {
    TBasicEffect::SaveToProtoBuf(message);
    TsProtoBuf::Effect3d& e3d = *message.mutable_effect3d();
    MaterialToProto(mMaterial, *e3d.mutable_material());
    e3d.set_use_ambient(mUseOwnAmbient);
    e3d.set_shade_mode(static_cast<TsProtoBuf::ShadeMode>(ShadeModeToProto(mShadeMode)));
    TColorToProto(mAmbient, *e3d.mutable_ambient());
}

void T3dEffect::LoadFromProtoBuf(const TString& modelFile, const TsProtoBuf::Effect& message) {
    TBasicEffect::LoadFromProtoBuf(modelFile, message);
    const TsProtoBuf::Effect3d& e3d = message.effect3d();
    SetMaterial(MaterialFromProto(e3d.material()));
    SetUseOwnAmbient(e3d.use_ambient());
    SetShadeMode(ShadeModeFromProto(e3d.shade_mode()));
    SetAmbient(TColorFromProto(e3d.ambient()));
}

// ---- TInkingEffect

std::shared_ptr<TEffect> TInkingEffect::Create() { return std::make_shared<TInkingEffect>(); }

TInkingEffect::TInkingEffect() { TBasicEffect::SetDefaults(); }

std::shared_ptr<TEffect> TInkingEffect::Clone() const { return std::make_shared<TInkingEffect>(*this); }

void TInkingEffect::SaveToProtoBuf(TsProtoBuf::Effect& message) const {
    // The base call also writes the 3D part, which is why CreateFromProtoBuf looks for the inking
    // part before it.
    T3dEffect::SaveToProtoBuf(message);
    TsProtoBuf::InkingEffect& inking = *message.mutable_inking_effect();
    inking.set_ink_width(mInkWidth);
    TColorToProto(mInkColor, *inking.mutable_ink_color());
}

void TInkingEffect::LoadFromProtoBuf(const TString& modelFile, const TsProtoBuf::Effect& message) {
    // The inherited state is loaded first, and the ink values are then read from their own part.
    T3dEffect::LoadFromProtoBuf(modelFile, message);
    const TsProtoBuf::InkingEffect& inking = message.inking_effect();
    SetInkWidth(inking.ink_width());
    SetInkColor(TColorFromProto(inking.ink_color()));
}

// ---- TToonShadingEffect

std::shared_ptr<TEffect> TToonShadingEffect::Create() { return std::make_shared<TToonShadingEffect>(); }

TToonShadingEffect::TToonShadingEffect() {
    for (TLight& light : mLights) light = DisabledLight();
    TEffect::SetDefaults();
}

std::shared_ptr<TEffect> TToonShadingEffect::Clone() const { return std::make_shared<TToonShadingEffect>(*this); }

void TToonShadingEffect::SetLight(int index, const TLight& light) {
    bool changed = false;
    SetLightSlot(mLights, index, light, changed);
    if (changed) MarkChanged();
}

void TToonShadingEffect::SaveToProtoBuf(TsProtoBuf::Effect& message) const {
    TsProtoBuf::ToonShadingEffect& toon = *message.mutable_toon_shading_effect();
    TString name;
    if (GetTextureName(mTexture, name)) toon.set_texture(name.CStr());
    // The name variable can be reused because GetTextureName overwrites it whenever it returns
    // true.
    if (GetTextureName(mShadingTexture, name)) toon.set_second_texture(name.CStr());
    toon.set_use_ambient(mUseOwnAmbient);
    TColorToProto(mAmbient, *toon.mutable_ambient());
    MaterialToProto(mMaterial, *toon.mutable_material());
    // The basic part is skipped, so filter and address modes do not appear in the message of a
    // toon effect.
    TEffect::SaveToProtoBuf(message);
}

void TToonShadingEffect::LoadFromProtoBuf(const TString& modelFile, const TsProtoBuf::Effect& message) {
    const TsProtoBuf::ToonShadingEffect& toon = message.toon_shading_effect();
    // The name is looked up as given, without trying the model's folder as TBasicEffect does. A
    // refused or unknown name sets the texture to null, while an absent field keeps the current
    // one.
    if (toon.has_texture()) mTexture = LoadModelTexture(toon.texture().c_str(), "TToonShadingEffect");
    if (toon.has_second_texture()) {
        mShadingTexture = LoadModelTexture(toon.second_texture().c_str(), "TToonShadingEffect");
    }
    SetUseOwnAmbient(toon.use_ambient());
    SetAmbient(TColorFromProto(toon.ambient()));
    SetMaterial(MaterialFromProto(toon.material()));
    // The base reads the shared render state and builds the parent chain, so modelFile is passed
    // on for the parents' textures.
    TEffect::LoadFromProtoBuf(modelFile, message);
}

}  // namespace TS50
