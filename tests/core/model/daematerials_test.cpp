/*
 * Turns the image, effect and material libraries of one document into engine effects and checks
 * textures, sampling modes, colours and log lines. The fixture replaces the image loader with one
 * that counts its calls and returns stub textures, then reads the document. Libraries stay unread
 * until GetEffect is first called, so tests that look up images or samplers ask for some effect
 * beforehand, even one that does not exist. A marker effect tells an untouched result apart from
 * one set to null.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/model/daereader.h"
#include "core/render/effect.h"
#include "tests/core/model/daetestsupport.h"
#include "tests/support/stubtexture.h"
#include "tests/support/testlog.h"

namespace TS50::testing {
namespace {

// Several entries are incomplete or inconsistent, and tests depend on that: a diffuse with both
// texture and colour, a specular with three numbers, a sampler and an effect that are named but
// not defined, and an unsupported technique. No material instances lost-fx, so its test asks for
// it by effect id.
const char* const kMaterials = R"(
<library_images>
  <image id='wood'><init_from>C:\art\wood.png</init_from></image>
  <image id='nothing'/>
  <image id='up'><init_from>..</init_from></image>
</library_images>
<library_effects>
  <effect id='wood-fx'><profile_COMMON>
    <newparam sid='wood-surface'><surface type='2D'><init_from>wood</init_from></surface></newparam>
    <newparam sid='wood-sampler'><sampler2D><source>wood-surface</source>
      <magfilter>NEAREST_MIPMAP_LINEAR</magfilter><wrap_s>BORDER</wrap_s><wrap_t>MIRROR</wrap_t></sampler2D></newparam>
    <technique sid='common'><blinn>
      <emission><color>0.1 0.2 0.3 1</color></emission>
      <ambient><color>0.5 0.5 0.5 1</color></ambient>
      <diffuse><texture texture='wood-sampler' texcoord='UV'/><color>0 0 1 1</color></diffuse>
      <specular><color>1 1 1</color></specular>
      <shininess><float>20</float></shininess>
    </blinn></technique></profile_COMMON></effect>
  <effect id='stone-fx'>
    <image id='stone'><init_from>stone.png</init_from></image>
    <profile_COMMON>
      <newparam sid='stone-sampler'><sampler2D><source>stone</source></sampler2D></newparam>
      <technique><constant><diffuse><color>0.25 0.5 0.75 1</color></diffuse></constant></technique>
    </profile_COMMON></effect>
  <effect id='lost-fx'><profile_COMMON><technique><lambert>
    <diffuse><texture texture='no-sampler'/></diffuse></lambert></technique></profile_COMMON></effect>
  <effect id='bare-fx'><profile_COMMON><technique><cartoon/></technique></profile_COMMON></effect>
</library_effects>
<library_materials>
  <material id='wood-mat'><instance_effect url='#wood-fx'/></material>
  <material id='stone-mat'><instance_effect url='#stone-fx'/></material>
  <material id='lost-mat'><instance_effect url='#missing-fx'/></material>
  <material id='bare-mat'/>
</library_materials>)";

// Reads the material libraries of kMaterials with stub textures named by their paths.
class ColladaMaterials : public ::testing::Test {
protected:
    void SetUp() override {
        // The lambda captures this fixture and is stored outside it, so TearDown has to remove it
        // before the fixture is destroyed.
        SetColladaImageLoader([this](const TString& path) -> std::shared_ptr<TTexture> {
            ++loads;
            return std::make_shared<StubTexture>(4, 4, path.CStr());
        });
        reader = document.Read();
    }
    void TearDown() override { SetColladaImageLoader(nullptr); }

    // The effect the id gives, starting from a marker effect that shows when it is left alone.
    std::shared_ptr<TEffect> Effect(const char* id) {
        std::shared_ptr<TEffect> effect = marker;
        // GetEffect returns true even for ids that lead nowhere, so its result does not say
        // whether an effect was found. That shows only in the effect argument.
        EXPECT_TRUE(reader->GetEffect(id, effect));
        return effect;
    }
    // Fails when the marker is left in place, and returns null when the effect is of another type,
    // so callers check the pointer before using it.
    std::shared_ptr<T3dEffect> LitEffect(const char* id) {
        std::shared_ptr<TEffect> effect = Effect(id);
        EXPECT_NE(effect, marker) << id;
        return std::dynamic_pointer_cast<T3dEffect>(effect);
    }

    TestLog log;
    int loads = 0;
    // Declared before the reader, so the document is destroyed after it.
    const DaeDocument document{kMaterials};
    std::unique_ptr<TColladaReader> reader;
    const std::shared_ptr<TEffect> marker = std::make_shared<TEffect>();
};

TEST_F(ColladaMaterials, TheLibrariesAreReadOnlyWhenAnEffectIsFirstAskedFor) {
    EXPECT_EQ(loads, 0) << "a document whose scenes instance nothing reads no image";
    // Looking up an image does not trigger the reading; only asking for an effect does.
    EXPECT_FALSE(reader->FindImage("wood"));
    Effect("none");
    // Of the four images two reach the loader, wood and stone. The image "nothing" has no path and
    // "up" names no usable file.
    EXPECT_EQ(loads, 2);
    Effect("wood-mat");
    EXPECT_EQ(loads, 2) << "the libraries are read once";
}

TEST_F(ColladaMaterials, ImagesAreLookedForByFileNameInTheTextureFolder) {
    Effect("none");
    ASSERT_TRUE(reader->FindImage("wood"));
    // Only the file name is kept from C:\art\wood.png, with backslashes accepted as separators;
    // the folder is the textures folder beside the document models/crate.
    EXPECT_EQ(reader->FindImage("wood")->GetName(), "models/textures/wood.png");
    ASSERT_TRUE(reader->FindImage("stone")) << "images inside an effect count too";
    EXPECT_EQ(reader->FindImage("stone")->GetName(), "models/textures/stone.png");
    // A surface parameter acts as a second name for the image it is initialised from, which lets a
    // sampler refer to either.
    EXPECT_EQ(reader->FindImage("wood-surface"), reader->FindImage("wood"));
    EXPECT_FALSE(reader->FindImage("nothing")) << "an image without init_from is skipped";
    EXPECT_FALSE(reader->FindImage("up"));
    EXPECT_EQ(log.Count("Collada File models/crate: image up names no usable file ('..')"), 1);
}

TEST_F(ColladaMaterials, FilterAndWrapNamesGiveTheEngineModes) {
    // Each known name containing LINEAR gives 1, the other known names give 0. Matching is
    // case-sensitive, and an unknown or empty name falls back to 1, so "nearest" does not act like
    // "NEAREST".
    const std::vector<std::pair<const char*, int>> filters = {{"NONE", 0},
                                                              {"NEAREST", 0},
                                                              {"LINEAR", 1},
                                                              {"NEAREST_MIPMAP_NEAREST", 0},
                                                              {"LINEAR_MIPMAP_NEAREST", 1},
                                                              {"NEAREST_MIPMAP_LINEAR", 1},
                                                              {"LINEAR_MIPMAP_LINEAR", 1},
                                                              {"nearest", 1},
                                                              {"", 1}};
    for (const auto& [name, mode] : filters) EXPECT_EQ(ColladaFilterMode(name), mode) << name;
    // Here too an unknown or empty name gives 1, the same as WRAP, so "mirror" in lower case
    // wraps. BORDER and NONE are treated like CLAMP.
    const std::vector<std::pair<const char*, int>> wraps = {{"WRAP", 1}, {"MIRROR", 2}, {"CLAMP", 0}, {"BORDER", 0},
                                                            {"NONE", 0}, {"mirror", 1}, {"", 1}};
    for (const auto& [name, mode] : wraps) EXPECT_EQ(ColladaWrapMode(name), mode) << name;

    // The id does not exist; the call is made only to have the libraries read, since FindSampler
    // needs them.
    Effect("none");
    const TDaeSampler* plain = reader->FindSampler("stone-sampler");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->texture, reader->FindImage("stone"));
    // This sampler sets no filter or wrap, so all three take the default of 1. Its source names
    // the image directly, without a surface in between.
    EXPECT_EQ(std::vector<int>({plain->filter, plain->wrapS, plain->wrapT}), std::vector<int>({1, 1, 1}));
    const TDaeSampler* wood = reader->FindSampler("wood-sampler");
    ASSERT_TRUE(wood);
    // NEAREST_MIPMAP_LINEAR gives 1, BORDER gives 0 and MIRROR gives 2.
    EXPECT_EQ(std::vector<int>({wood->filter, wood->wrapS, wood->wrapT}), std::vector<int>({1, 0, 2}));
}

TEST_F(ColladaMaterials, ATexturedMaterialGivesALitTexturedEffect) {
    const std::shared_ptr<T3dEffect> effect = LitEffect("wood-mat");
    ASSERT_TRUE(effect);
    // GetEffect accepts an effect id as well as a material id, and both lead to the same object,
    // so a change made through one shows in the other.
    EXPECT_EQ(Effect("wood-fx"), effect) << "a material shares its effect";
    EXPECT_EQ(effect->GetShadeMode(), 2);
    EXPECT_EQ(effect->GetCullMode(), 1);
    EXPECT_EQ(effect->GetTexture(), reader->FindImage("wood"));
    EXPECT_EQ(effect->GetTextureFilter(), 1);
    EXPECT_EQ(effect->GetAddressU(), 0);
    EXPECT_EQ(effect->GetAddressV(), 2);
    const TMaterial& material = effect->GetMaterial();
    // The document also gives a blue diffuse, 0 0 1 1, which must not tint the texture.
    EXPECT_EQ(material.diffuse, TColor(1, 1, 1, 1)) << "a diffuse texture overrides the diffuse colour";
    EXPECT_EQ(material.emissive, TColor(0.1f, 0.2f, 0.3f, 1));
    EXPECT_EQ(material.ambient, TColor(0.5f, 0.5f, 0.5f, 1));
    // The specular colour lists three numbers, so the fourth, alpha, stays 0.
    EXPECT_EQ(material.specular, TColor(1, 1, 1, 0)) << "missing numbers are 0";
    EXPECT_EQ(material.power, 20.0f);
}

TEST_F(ColladaMaterials, AConstantMaterialIsFlatAndKeepsItsColour) {
    const std::shared_ptr<T3dEffect> effect = LitEffect("stone-mat");
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->GetShadeMode(), 1);
    EXPECT_FALSE(effect->GetTexture());
    EXPECT_EQ(effect->GetMaterial().diffuse, TColor(0.25f, 0.5f, 0.75f, 1));
    // The technique has no shininess element, so the power is 0.
    EXPECT_EQ(effect->GetMaterial().power, 0.0f);
}

TEST_F(ColladaMaterials, MaterialsWithoutAnEffectGiveNone) {
    // There are two different outcomes: a material that names a missing effect sets the result to
    // null, while one without an instance, an effect without a supported technique and an unknown
    // id leave the caller's effect as it was.
    EXPECT_EQ(Effect("lost-mat"), nullptr) << "an effect id that names nothing gives meshes no effect";
    EXPECT_EQ(log.Count("material lost-mat instances effect missing-fx, which does not exist"), 1);
    EXPECT_EQ(Effect("bare-mat"), marker);
    EXPECT_EQ(log.Count("material bare-mat instances no effect"), 1);
    EXPECT_EQ(Effect("bare-fx"), marker);
    EXPECT_EQ(log.Count("effect bare-fx has no lambert, constant, phong or blinn technique"), 1);
    EXPECT_EQ(Effect("unknown-mat"), marker);
}

TEST_F(ColladaMaterials, ADiffuseTextureWithoutSamplerKeepsTheEffectsOwnSampling) {
    const std::shared_ptr<T3dEffect> effect = LitEffect("lost-fx");
    ASSERT_TRUE(effect);
    EXPECT_FALSE(effect->GetTexture());
    EXPECT_EQ(effect->GetTextureFilter(), 1);
    EXPECT_EQ(effect->GetAddressU(), 1);
    EXPECT_EQ(effect->GetAddressV(), 1);
    // The missing sampler costs the effect its texture but not the effect itself, and the diffuse
    // colour is still white, as for a texture that was found.
    EXPECT_EQ(effect->GetMaterial().diffuse, TColor(1, 1, 1, 1));
    EXPECT_EQ(log.Count("effect lost-fx: the diffuse texture names sampler no-sampler, which no sampler2D defines"), 1);
}

}  // namespace
}  // namespace TS50::testing
