/*
 * Checks the effect classes as state holders and as messages: setters and change flags, parent
 * chains, cloning, and saving to and loading from TsProtoBuf::Effect. The Effects fixture replaces
 * the texture lookup with a table of known names, so a test decides which textures exist and can
 * read back what was asked for. Most comparisons go through Bytes(), which treats two effects as
 * equal when they serialise alike, and WireTrip(), which rebuilds an effect from those bytes
 * through the factory. Customise() and EveryClass() feed the clone and round-trip tests, so a new
 * effect class should be added to both.
 */
#include "core/render/effect.h"

#include <google/protobuf/stubs/common.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/debuglog.h"
#include "core/render/texture.h"
#include "proto/effect.pb.h"
#include "tests/support/stubtexture.h"
#include "tests/support/testlog.h"

namespace effect_test {

using namespace TS50;
namespace fs = std::filesystem;

namespace {

// Releases protobuf's default instances once every test has run, so the leak checker sees nothing of ours.
class ProtobufLibrary : public ::testing::Environment {
public:
    void TearDown() override { google::protobuf::ShutdownProtobufLibrary(); }
};
// Registered during static initialisation, so it is in place before the tests start. GoogleTest
// takes ownership of the environment and deletes it, so the bare new needs no matching delete.
const auto* const gProtobufLibrary = ::testing::AddGlobalTestEnvironment(new ProtobufLibrary);

// Stands in for a loaded texture. Only its name matters, because the name is what an effect stores
// and what the tests compare after a load.
class NamedTexture : public TS50::testing::StubTexture {
public:
    explicit NamedTexture(const char* name) : StubTexture(1, 1, name, true) {}
};

// Logs into a fresh folder and answers texture lookups from a set of known names, recording every request.
class Effects : public ::testing::Test {
protected:
    void SetUp() override {
        // The lambda captures the fixture, so TearDown has to take it out again; otherwise the
        // next lookup would run on a destroyed object.
        SetEffectTextureLookup([this](const TString& name) -> std::shared_ptr<TTexture> {
            // Recorded before the search, so names that are not found show up too and the tests
            // can check the order of attempts.
            mRequests.emplace_back(name.CStr());
            for (const std::string& known : mKnown) {
                // Each hit makes a new texture object, so a reloaded effect has to be compared by
                // texture name or by bytes, not by pointer.
                if (known == name.CStr()) return std::make_shared<NamedTexture>(name.CStr());
            }
            return nullptr;
        });
    }
    void TearDown() override { SetEffectTextureLookup(nullptr); }

    std::string ReadLog() const { return mLog.Text(); }

    // Covers stored state only. The alpha-write flag and the alpha-test reference do not travel in
    // the message, so two effects may differ in them and still give equal bytes.
    static std::string Bytes(const TEffect& effect) {
        TsProtoBuf::Effect message;
        effect.SaveToProtoBuf(message);
        return message.SerializeAsString();
    }

    // Save, serialise, parse and build again.
    static std::shared_ptr<TEffect> WireTrip(const TEffect& effect, const char* modelFile = "models/m.p3d") {
        // The model file matters for basic textures, which are first looked up beside it: with the
        // default, "skin.png" is requested as "models/skin.png" and then as "skin.png".
        TsProtoBuf::Effect parsed;
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(parsed.ParseFromString(Bytes(effect)));
        return TEffect::CreateFromProtoBuf(modelFile, parsed);
    }

    TS50::testing::TestLog mLog;
    // Exact names the lookup answers. It starts empty, so no texture is found until a test fills
    // it.
    std::vector<std::string> mKnown;
    // Requests in call order, hits and misses alike. Tests that check several loads clear it
    // themselves between them.
    std::vector<std::string> mRequests;
};

// Lists class names from the effect itself up to its furthest ancestor. The walk ends at a null
// parent, so it relies on SetParent refusing cycles.
std::vector<const char*> ChainClasses(const std::shared_ptr<TEffect>& effect) {
    std::vector<const char*> names;
    for (const TEffect* e = effect.get(); e; e = e->GetParent().get()) names.push_back(e->GetClassName());
    return names;
}

// Puts every stored field away from its default, the way a model exporter would.
void Customise(TEffect& effect) {
    effect.SetBlendMode(2);
    effect.SetCullMode(2);
    effect.SetColorWrite(false);
    effect.SetDepthTest(true);
    effect.SetDepthWrite(false);
    // CheckedCast gives null for an effect of another class, so the blocks add up along the
    // inheritance: an inking effect passes through the basic, the 3d and the ink block.
    if (auto* basic = CheckedCast<TBasicEffect>(&effect)) {
        basic->SetTextureFilter(0);
        basic->SetAddressModes(2, 0);
        basic->SetTexture(std::make_shared<NamedTexture>("skin.png"));
    }
    if (auto* e3d = CheckedCast<T3dEffect>(&effect)) {
        TMaterial material;
        // The components are 0 or 1, which a colour packed to one byte per channel holds exactly.
        material.diffuse = TColor(1, 0, 0, 1);
        material.specular = TColor(0, 0, 1, 0);
        material.power = 4.0f;
        e3d->SetMaterial(material);
        e3d->SetShadeMode(1);
        e3d->SetAmbient(TColor(0, 1, 0, 1));
        e3d->SetUseOwnAmbient(true);
    }
    if (auto* ink = CheckedCast<TInkingEffect>(&effect)) {
        ink->SetInkColor(TColor(1, 1, 0, 1));
        ink->SetInkWidth(1.5f);
    }
    // The toon effect is neither a TBasicEffect nor a T3dEffect, so the blocks above skip it and
    // its textures, material and ambient have to be set here.
    if (auto* toon = CheckedCast<TToonShadingEffect>(&effect)) {
        toon->SetTexture(std::make_shared<NamedTexture>("toon/body.png"));
        toon->SetShadingTexture(std::make_shared<NamedTexture>("toon/ramp.png"));
        TMaterial material;
        material.emissive = TColor(0, 0, 0, 1);
        material.power = 2.0f;
        toon->SetMaterial(material);
        toon->SetAmbient(TColor(0, 0, 1, 1));
        toon->SetUseOwnAmbient(true);
    }
}

// One fresh effect of each class the factory can build. TBasicEffect is left out because the
// factory refuses it on its own.
std::vector<std::shared_ptr<TEffect>> EveryClass() {
    return {std::make_shared<TEffect>(), T2dEffect::Create(), T3dEffect::Create(), TInkingEffect::Create(),
            TToonShadingEffect::Create()};
}

TEST_F(Effects, SetBlendModeTurnsAlphaTestOffOnlyForOpaqueAndCopy) {
    // Indexed by blend mode: modes 1 and 5 set the reference to 0, the others to 1. Going up
    // through the modes also shows that the reference returns to 1 after each of those two.
    const int expectedRef[] = {1, 0, 1, 1, 1, 0, 1};
    TEffect effect;
    for (int mode = 0; mode <= 6; ++mode) {
        effect.SetBlendMode(mode);
        EXPECT_EQ(effect.GetBlendMode(), mode);
        EXPECT_EQ(effect.GetAlphaTestRef(), expectedRef[mode]) << mode;
    }
    // The loop left the effect at mode 6. It has no parent, so one call clears the only flag there
    // is.
    effect.ConsumeChanged();
    effect.SetBlendMode(6);
    EXPECT_FALSE(effect.IsChanged());  // same mode, same reference: nothing to flush
    effect.SetBlendMode(5);
    EXPECT_TRUE(effect.IsChanged());
}

TEST_F(Effects, ConsumeChangedReportsTheNearestChangeAndClearsOnlyThatFlag) {
    auto grandparent = std::make_shared<TEffect>();
    auto parent = std::make_shared<TEffect>();
    auto child = std::make_shared<TEffect>();
    parent->SetParent(grandparent);
    child->SetParent(parent);
    // Each call clears a single flag, the nearest one set, so it takes a loop to drain the flags
    // of the whole chain before the real checks.
    while (child->ConsumeChanged()) {
    }

    grandparent->SetDepthTest(true);
    parent->SetCullMode(3);
    // The child itself is unchanged, so the search goes up to the parent, clears its flag and
    // stops there. The grandparent's flag needs the second call below, and the third finds
    // nothing.
    EXPECT_TRUE(child->ConsumeChanged());  // parent's flag
    EXPECT_FALSE(parent->IsChanged());
    EXPECT_TRUE(grandparent->IsChanged());
    EXPECT_TRUE(child->ConsumeChanged());  // then the grandparent's
    EXPECT_FALSE(child->ConsumeChanged());

    child->SetCullMode(2);
    parent->SetCullMode(2);
    // With both flags set the child's own is nearer, so the parent's must still be there
    // afterwards.
    EXPECT_TRUE(child->ConsumeChanged());
    EXPECT_TRUE(parent->IsChanged());

    // Setting the same parent again is not a change.
    while (child->ConsumeChanged()) {
    }
    child->SetParent(parent);
    EXPECT_FALSE(child->IsChanged());
}

TEST_F(Effects, AParentChainThatLeadsBackIsRefused) {
    auto a = std::make_shared<TEffect>();
    auto b = std::make_shared<TEffect>();
    b->SetParent(a);
    // Would close the loop a, b, a. The call is refused and a keeps having no parent, while the
    // link from b to a stays as it was.
    a->SetParent(b);
    // The shortest loop, an effect as its own parent, is refused as well.
    a->SetParent(a);
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(b->GetParent(), a);
    // Counts b and then a. Had a cycle been accepted, this walk would never end.
    EXPECT_EQ(ChainClasses(b).size(), 2u);
    EXPECT_NE(ReadLog().find("TEffect::SetParent: TEffect would become its own ancestor"), std::string::npos);
}

TEST_F(Effects, ConstructionDefaultsPerClass) {
    struct Expected {
        int cull;
        bool depth;
        int addressU;
        int texturedFilter;
    };
    TEffect plain;
    EXPECT_EQ(plain.GetBlendMode(), 0);
    EXPECT_EQ(plain.GetCullMode(), 1);
    EXPECT_TRUE(plain.GetColorWrite() && plain.GetAlphaWrite());
    EXPECT_FALSE(plain.GetDepthTest() || plain.GetDepthWrite());
    EXPECT_EQ(plain.GetAlphaTestRef(), 1);
    // Construction must not count as a change, or a new effect would report one before anybody had
    // set anything.
    EXPECT_FALSE(plain.IsChanged());

    // The class can be constructed directly; it is only the factory that turns down a message with
    // nothing more specific than a basic part.
    TBasicEffect basic;  // keeps the plain effect's render states
    EXPECT_EQ(basic.GetCullMode(), 1);
    EXPECT_EQ(basic.GetTextureFilter(), 1);
    EXPECT_EQ(basic.GetAddressU(), 0);
    EXPECT_EQ(basic.GetTexture(), nullptr);

    auto e3d = std::static_pointer_cast<T3dEffect>(T3dEffect::Create());
    auto ink = std::static_pointer_cast<TInkingEffect>(TInkingEffect::Create());
    auto toon = std::static_pointer_cast<TToonShadingEffect>(TToonShadingEffect::Create());
    // The casts give the list one common element type, since the three pointers have different
    // classes.
    for (const TEffect* e :
         {static_cast<TEffect*>(e3d.get()), static_cast<TEffect*>(ink.get()), static_cast<TEffect*>(toon.get())}) {
        EXPECT_EQ(e->GetCullMode(), 3) << e->GetClassName();
        EXPECT_TRUE(e->GetDepthTest() && e->GetDepthWrite()) << e->GetClassName();
    }
    // The 3d effect starts with address mode 1 on both axes, where a bare TBasicEffect starts with
    // 0.
    EXPECT_EQ(e3d->GetAddressU(), 1);
    EXPECT_EQ(e3d->GetAddressV(), 1);
    EXPECT_EQ(e3d->GetShadeMode(), 2);
    EXPECT_EQ(e3d->GetMaterial(), TMaterial());
    for (int i = 0; i < T3dEffect::kOwnLights; ++i) EXPECT_FALSE(e3d->GetLight(i).enabled);
    for (int i = 0; i < TToonShadingEffect::kOwnLights; ++i) EXPECT_FALSE(toon->GetLight(i).enabled);
    EXPECT_EQ(ink->GetInkColor(), TColor(0, 0, 0, 1));
    EXPECT_EQ(ink->GetInkWidth(), 3.0f);
}

TEST_F(Effects, ClassIdentity) {
    // The order here is the column order of kindOf below, so a new class needs an entry in both.
    const TClassId ids[] = {TEffect::ClassId(),   TBasicEffect::ClassId(),  T2dEffect::ClassId(),
                            T3dEffect::ClassId(), TInkingEffect::ClassId(), TToonShadingEffect::ClassId()};
    struct Case {
        std::shared_ptr<TEffect> effect;
        const char* name;
        bool kindOf[6];
    };
    // Reading a row: TInkingEffect is also a T3dEffect, a TBasicEffect and a TEffect, but not a
    // T2dEffect. TToonShadingEffect derives from TEffect without TBasicEffect in between.
    const Case cases[] = {
        {std::make_shared<TEffect>(), "TEffect", {true, false, false, false, false, false}},
        {T2dEffect::Create(), "T2dEffect", {true, true, true, false, false, false}},
        {T3dEffect::Create(), "T3dEffect", {true, true, false, true, false, false}},
        {TInkingEffect::Create(), "TInkingEffect", {true, true, false, true, true, false}},
        {TToonShadingEffect::Create(), "TToonShadingEffect", {true, false, false, false, false, true}},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.effect->GetClassName(), c.name);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(c.effect->IsKindOf(ids[i]), c.kindOf[i]) << c.name << " id " << i;
            // IsA answers like IsKindOf and accepts base classes too, so it cannot be used to ask
            // for the exact class.
            EXPECT_EQ(c.effect->IsA(ids[i]), c.kindOf[i]) << c.name << " id " << i;
        }
        // Holds only if the object is owned by a shared_ptr from the start, which each way of
        // creating an effect has to ensure.
        EXPECT_EQ(c.effect->shared_from_this(), c.effect);
    }
}

TEST_F(Effects, CloneCopiesStateSharesParentAndTexturesAndStaysIndependent) {
    auto parent = std::make_shared<TEffect>();
    for (const auto& effect : EveryClass()) {
        Customise(*effect);
        effect->SetParent(parent);
        const std::shared_ptr<TEffect> clone = effect->Clone();
        ASSERT_NE(clone, effect);
        EXPECT_STREQ(clone->GetClassName(), effect->GetClassName());
        EXPECT_EQ(clone->shared_from_this(), clone);
        EXPECT_EQ(clone->GetParent(), parent);
        // Compares pointers: the clone refers to the same texture object and does not load or copy
        // one.
        EXPECT_EQ(clone->GetTexture(), effect->GetTexture());
        // Checked apart from the bytes because the message does not hold this flag. The change
        // flag on the next line is in the same position.
        EXPECT_EQ(clone->GetAlphaWrite(), effect->GetAlphaWrite());
        EXPECT_EQ(clone->IsChanged(), effect->IsChanged());
        EXPECT_EQ(Bytes(*clone), Bytes(*effect)) << effect->GetClassName();

        // Mode 1 also moves the clone's alpha-test reference to 0. The original must keep mode 2
        // and reference 1, which shows that neither value is shared.
        clone->SetBlendMode(1);
        EXPECT_EQ(effect->GetBlendMode(), 2) << effect->GetClassName();
        EXPECT_EQ(effect->GetAlphaTestRef(), 1) << effect->GetClassName();
    }
}

TEST_F(Effects, EveryClassRoundTripsThroughTheWire) {
    // All three names must resolve. A missing texture would come back as null, its name would be
    // absent when saved again, and the byte comparison would fail.
    mKnown = {"skin.png", "toon/body.png", "toon/ramp.png"};
    for (const auto& effect : EveryClass()) {
        Customise(*effect);
        const std::shared_ptr<TEffect> back = WireTrip(*effect);
        ASSERT_NE(back, nullptr) << effect->GetClassName();
        EXPECT_STREQ(back->GetClassName(), effect->GetClassName());
        EXPECT_EQ(Bytes(*back), Bytes(*effect)) << effect->GetClassName();
        EXPECT_EQ(back->GetBlendMode(), 2);
        EXPECT_EQ(back->GetCullMode(), 2);
        EXPECT_FALSE(back->GetColorWrite());
        EXPECT_TRUE(back->GetDepthTest());
        EXPECT_FALSE(back->GetDepthWrite());
        // Not each class has a texture to restore: Customise gives the plain TEffect none.
        if (effect->GetTexture()) {
            ASSERT_NE(back->GetTexture(), nullptr) << effect->GetClassName();
        }
    }
    // The lambda builds and customises the toon effect in place. The temporary shared_ptr lives
    // until the end of the full expression, so the reference passed to WireTrip stays valid during
    // the call.
    auto toon = std::static_pointer_cast<TToonShadingEffect>(WireTrip(*[] {
        auto e = TToonShadingEffect::Create();
        Customise(*e);
        return e;
    }()));
    EXPECT_EQ(toon->GetShadingTexture()->GetName(), TString("toon/ramp.png"));
    EXPECT_EQ(toon->GetMaterial().power, 2.0f);
    EXPECT_TRUE(toon->GetUseOwnAmbient());
}

TEST_F(Effects, UnstoredSettingsComeBackAsANewEffectsValues) {
    TEffect effect;
    effect.SetAlphaWrite(false);
    effect.SetBlendMode(1);  // alpha-test reference 0
    // The loaded effect has mode 1 with reference 1, a pair SetBlendMode does not produce: the
    // mode is restored from the message, the reference keeps its construction value.
    const auto back = WireTrip(effect);
    EXPECT_EQ(back->GetBlendMode(), 1);
    EXPECT_TRUE(back->GetAlphaWrite());
    EXPECT_EQ(back->GetAlphaTestRef(), 1);

    // Mode 5 has no counterpart in the message, so it is written as BLEND_OTHER and read back as
    // -1. Saving and loading such an effect therefore loses its mode.
    effect.SetBlendMode(5);  // not representable in the file
    TsProtoBuf::Effect message;
    effect.SaveToProtoBuf(message);
    EXPECT_EQ(message.abstract_effect().blend_mode(), TsProtoBuf::BLEND_OTHER);
    EXPECT_EQ(WireTrip(effect)->GetBlendMode(), -1);
}

TEST_F(Effects, FactoryPicksTheClassByPresentSubMessages) {
    // One bit per sub-message, so a case can combine several parts with the | operator.
    enum Part { kAbstract = 1, kBasic = 2, k2d = 4, k3d = 8, kToon = 16, kInking = 32 };
    struct Case {
        int parts;
        const char* expected;  // null: no effect
    };
    // The cases fix the precedence: an inking part wins over toon and 3d, toon wins over 3d, and
    // an abstract part counts only when nothing else is present. A basic part without a more
    // specific one gives no effect, even beside an abstract part.
    const Case cases[] = {
        {kAbstract, "TEffect"},
        {k2d, "T2dEffect"},
        {kAbstract | kBasic | k2d, "T2dEffect"},
        {kBasic | k3d, "T3dEffect"},
        {k3d | kInking, "TInkingEffect"},
        {kInking, "TInkingEffect"},
        {kToon | k3d, "TToonShadingEffect"},
        {kToon | kInking, "TInkingEffect"},
        {kBasic | kAbstract, nullptr},
        {0, nullptr},
    };
    for (const Case& c : cases) {
        TsProtoBuf::Effect message;
        // Calling the mutable accessor is enough to make an empty sub-message present, and
        // presence is all the factory looks at to choose the class.
        if (c.parts & kAbstract) message.mutable_abstract_effect();
        if (c.parts & kBasic) message.mutable_basic_effect();
        if (c.parts & k2d) message.mutable_effect2d();
        if (c.parts & k3d) message.mutable_effect3d();
        if (c.parts & kToon) message.mutable_toon_shading_effect();
        if (c.parts & kInking) message.mutable_inking_effect();
        const auto effect = TEffect::CreateFromProtoBuf("m.p3d", message);
        if (c.expected) {
            ASSERT_NE(effect, nullptr) << c.parts;
            EXPECT_STREQ(effect->GetClassName(), c.expected) << c.parts;
            EXPECT_EQ(effect->shared_from_this(), effect);
        } else {
            EXPECT_EQ(effect, nullptr) << c.parts;
        }
    }
    // Read once after the loop. The two null cases each leave their own message: the basic part
    // without a subclass, and the message with no part at all.
    const std::string log = ReadLog();
    EXPECT_NE(log.find(": An un-subclassed TBasicEffect was found in the p3d file.  TBasicEffects cannot be "
                       "instantiated.\n"),
              std::string::npos);
    EXPECT_NE(log.find("An effect without any effect part was found in m.p3d"), std::string::npos);
}

TEST_F(Effects, BareBasicEffectIsRefusedEvenWithAParent) {
    TsProtoBuf::Effect message;
    message.mutable_basic_effect()->set_texture("a.png");
    // The parent would make a valid TEffect by itself, but it does not rescue the child.
    message.mutable_parent()->mutable_abstract_effect();
    EXPECT_EQ(TEffect::CreateFromProtoBuf("m.p3d", message), nullptr);
    // The refusal comes before any texture work, so "a.png" is never requested.
    EXPECT_TRUE(mRequests.empty());
    EXPECT_NE(ReadLog().find("un-subclassed TBasicEffect"), std::string::npos);
}

TEST_F(Effects, AChainMakesOnePassPerEffectAndSurvivesTheWire) {
    auto grandparent = TToonShadingEffect::Create();
    auto parent = T3dEffect::Create();
    auto child = TInkingEffect::Create();
    parent->SetParent(grandparent);
    child->SetParent(parent);
    // Set at the far end of the chain, so finding 4 again shows that state is carried through both
    // levels of nesting.
    grandparent->SetBlendMode(4);

    const auto back = WireTrip(*child);
    const std::vector<const char*> expected = {"TInkingEffect", "T3dEffect", "TToonShadingEffect"};
    const std::vector<const char*> classes = ChainClasses(back);
    ASSERT_EQ(classes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_STREQ(classes[i], expected[i]);
    EXPECT_EQ(back->GetParent()->GetParent()->GetBlendMode(), 4);
    EXPECT_EQ(Bytes(*back), Bytes(*child));

    // A parent message that makes no effect still replaces the parent: with nothing.
    TsProtoBuf::Effect message;
    // The message has a valid part of its own; only its parent, a lone basic part, is refused.
    message.mutable_abstract_effect();
    message.mutable_parent()->mutable_basic_effect();
    auto reloaded = std::make_shared<TEffect>();
    // Starts with a parent, so the null below proves that loading removed it and not that there
    // never was one.
    reloaded->SetParent(std::make_shared<TEffect>());
    reloaded->LoadFromProtoBuf("m.p3d", message);
    EXPECT_EQ(reloaded->GetParent(), nullptr);
}

TEST_F(Effects, MissingSubMessagesReadAsTheirDefaults) {
    TsProtoBuf::Effect message;
    // Only the 3d part exists, with no abstract or basic part. Enum settings then read as -1 and
    // flags as false, not as the cull mode 3 and enabled depth test of a newly created T3dEffect.
    message.mutable_effect3d();
    const auto effect = std::static_pointer_cast<T3dEffect>(TEffect::CreateFromProtoBuf("m.p3d", message));
    EXPECT_EQ(effect->GetBlendMode(), -1);
    EXPECT_EQ(effect->GetCullMode(), -1);
    EXPECT_FALSE(effect->GetDepthTest());
    EXPECT_FALSE(effect->GetColorWrite());
    EXPECT_EQ(effect->GetTextureFilter(), -1);
    EXPECT_EQ(effect->GetAddressU(), -1);
    EXPECT_EQ(effect->GetShadeMode(), -1);
    EXPECT_EQ(effect->GetMaterial(), TMaterial());
}

TEST_F(Effects, BasicTexturesAreLookedUpNextToTheModelFirst) {
    struct Case {
        const char* modelFile;
        std::vector<std::string> known;
        std::vector<std::string> requests;
        const char* found;  // null: none
    };
    // The folder part of the model file is put before the name first, and the bare name is tried
    // only after a miss. A model file without a folder leaves an empty prefix, hence the request
    // for "/skin.png".
    const Case cases[] = {
        {"levels/05/hero.p3d", {"levels/05/skin.png", "skin.png"}, {"levels/05/skin.png"}, "levels/05/skin.png"},
        {"levels/05/hero.p3d", {"skin.png"}, {"levels/05/skin.png", "skin.png"}, "skin.png"},
        {"hero.p3d", {"skin.png"}, {"/skin.png", "skin.png"}, "skin.png"},
        {"hero.p3d", {}, {"/skin.png", "skin.png"}, nullptr},
    };
    for (const Case& c : cases) {
        mKnown = c.known;
        // The fixture lives for the whole loop, so requests from the previous case have to go.
        mRequests.clear();
        TsProtoBuf::Effect message;
        message.mutable_effect3d();
        message.mutable_basic_effect()->set_texture("skin.png");
        const auto effect = TEffect::CreateFromProtoBuf(c.modelFile, message);
        EXPECT_EQ(mRequests, c.requests) << c.modelFile;
        if (c.found) {
            ASSERT_NE(effect->GetTexture(), nullptr);
            EXPECT_EQ(effect->GetTexture()->GetName(), TString(c.found));
        } else {
            EXPECT_EQ(effect->GetTexture(), nullptr);
        }
    }
}

TEST_F(Effects, ToonTexturesAreLookedUpAsGivenAndPathsOutsideTheAssetsRefused) {
    TsProtoBuf::Effect message;
    message.mutable_toon_shading_effect()->set_texture("toon/body.png");
    message.mutable_toon_shading_effect()->set_second_texture("::/etc/passwd");
    mKnown = {"toon/body.png"};
    const auto toon = std::static_pointer_cast<TToonShadingEffect>(TEffect::CreateFromProtoBuf("x/m.p3d", message));
    // The toon name is requested unchanged, without "x/" from the model file. The second name is
    // turned down before it reaches the lookup, so it leaves no request.
    EXPECT_EQ(mRequests, std::vector<std::string>{"toon/body.png"});
    EXPECT_EQ(toon->GetShadingTexture(), nullptr);

    TsProtoBuf::Effect basic;
    basic.mutable_effect2d();
    basic.mutable_basic_effect()->set_texture("user:secret.png");
    mRequests.clear();
    // Neither the name beside the model nor the bare name is requested; the effect is still made,
    // just without a texture.
    EXPECT_EQ(TEffect::CreateFromProtoBuf("x/m.p3d", basic)->GetTexture(), nullptr);
    EXPECT_TRUE(mRequests.empty());
    const std::string log = ReadLog();
    EXPECT_NE(log.find("TToonShadingEffect: texture name '::/etc/passwd' is not an asset name; ignored."),
              std::string::npos);
    EXPECT_NE(log.find("TBasicEffect: texture name 'user:secret.png' is not an asset name; ignored."),
              std::string::npos);
}

TEST_F(Effects, CorruptBytesNeverReachTheFactory) {
    TsProtoBuf::Effect message;
    auto effect = TInkingEffect::Create();
    // Gives the bytes a nested parent message, so the cuts below also fall inside it.
    effect->SetParent(T3dEffect::Create());
    const std::string bytes = Bytes(*effect);
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
        // A truncated message either fails to parse or parses into something the factory handles safely.
        if (message.ParseFromString(bytes.substr(0, cut))) TEffect::CreateFromProtoBuf("m.p3d", message);
    }
    EXPECT_FALSE(message.ParseFromString(std::string("\x3a\x7f\x0a", 3)));  // parent longer than the input
}

}  // namespace

}  // namespace effect_test
