/*
 * Checks the conversions between engine values and their protobuf messages: colours, vectors,
 * matrices, materials and enums. Values are converted to a message, usually sent through
 * WireTrip() as real bytes, and converted back, so both the conversion and the schema are
 * exercised. Other tests convert incomplete messages directly, to fix what absent fields read as.
 * A last group works on raw bytes and on the enum tables, where unknown values must fall back to a
 * fixed result.
 */
#include "core/render/effectconvert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "proto/color.pb.h"
#include "proto/effect.pb.h"
#include "proto/mat.pb.h"
#include "proto/material.pb.h"
#include "proto/vec.pb.h"

namespace effectconvert_test {

using namespace TS50;

namespace {

// Bytes of a message after a serialise/parse trip through the wire format.
template <class Message>
Message WireTrip(const Message& in) {
    std::string bytes;
    EXPECT_TRUE(in.SerializeToString(&bytes));
    Message out;
    EXPECT_TRUE(out.ParseFromString(bytes));
    return out;
}

// Compares floats by representation, because == treats 0.0 and -0.0 as equal. The memcpy is the
// well-defined way to read the bits.
std::uint32_t Bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

}  // namespace

TEST(ProtoColor, PackedValueSurvivesTheWireAndAbsentReadsTransparentBlack) {
    TsProtoBuf::Color color;
    ColorToProto(TColor32(255, 0, 0, 128), color);
    // Alpha sits in the top byte, then red, green and blue: 128 is 0x80 and 255 is 0xFF, which
    // gives 0x80FF0000.
    EXPECT_EQ(ColorFromProto(WireTrip(color)).value, 0x80FF0000u);
    EXPECT_EQ(std::string(color.GetTypeName()), "TsProtoBuf.Color");

    TsProtoBuf::Color empty;
    EXPECT_EQ(ColorFromProto(WireTrip(empty)).value, 0u);
    EXPECT_EQ(TColorFromProto(empty), TColor(0, 0, 0, 0));
}

TEST(ProtoColor, EveryByteSurvivesTheFloatColourAndBack) {
    for (unsigned b = 0; b < 256; ++b) {
        TsProtoBuf::Color in;
        // Green runs against the other channels, so b = 1 gives 0x0101FE01 and a mix-up with green
        // is noticed.
        in.set_argb(b << 24 | b << 16 | (255 - b) << 8 | b);
        TsProtoBuf::Color out;
        // Dividing by 255 and multiplying back must land on the same byte for all 256 values,
        // although the conversion back drops fractions.
        TColorToProto(TColorFromProto(in), out);
        ASSERT_EQ(out.argb(), in.argb()) << b;
    }
    // Out-of-range components clamp instead of spilling into the neighbouring byte.
    TsProtoBuf::Color out;
    // Red 2.0 clamps to FF and green -1.0 to 00. Blue 0.5 becomes 127.5, cut to 127 or 7F, and
    // alpha 1.0 is FF.
    TColorToProto(TColor(2.0f, -1.0f, 0.5f, 1.0f), out);
    EXPECT_EQ(out.argb(), 0xFFFF007Fu);
}

TEST(ProtoVectors, RequiredComponentsDecideInitialisation) {
    TsProtoBuf::Vec3 partial;
    partial.set_x(1.0f);
    partial.set_y(2.0f);
    EXPECT_FALSE(partial.IsInitialized());
    // The Partial variant is needed because z is missing and the ordinary call expects the
    // required fields to be set.
    std::string bytes = partial.SerializePartialAsString();
    TsProtoBuf::Vec3 parsed;
    EXPECT_FALSE(parsed.ParseFromString(bytes));  // a missing required field fails a whole parse

    TsProtoBuf::Vec4 full;
    Vec4ToProto(TVec4(1.5f, -2.0f, 3.25f, 4.0f), full);
    EXPECT_TRUE(full.IsInitialized());
    const TVec4 back = Vec4FromProto(WireTrip(full));
    // Exact comparison is fine here, since these values have exact binary forms and are stored as
    // floats.
    EXPECT_EQ(back.x, 1.5f);
    EXPECT_EQ(back.y, -2.0f);
    EXPECT_EQ(back.z, 3.25f);
    EXPECT_EQ(back.w, 4.0f);

    TsProtoBuf::Vec2 v2;
    Vec2ToProto(TVec2(7.0f, 8.0f), v2);
    EXPECT_TRUE(v2.has_x() && v2.has_y());
    EXPECT_EQ(Vec2FromProto(WireTrip(v2)).y, 8.0f);
    TsProtoBuf::Vec3 v3;
    Vec3ToProto(TVec3(1.0f, 2.0f, 3.0f), v3);
    EXPECT_EQ(Vec3FromProto(WireTrip(v3)).z, 3.0f);
}

TEST(ProtoMatrices, Mat4RoundTripIsBitExactAndAbsentRowsAreZero) {
    TMat4 m;
    // Includes values that a conversion through text or arithmetic could spoil: a negative zero, a
    // subnormal 1e-38, and 3e38 close to the largest float.
    m.Set(1.0f / 3.0f, -0.0f, 1e-38f, 2.5f, 3e38f, 7.0f, -1.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 10.0f, 20.0f, 30.0f,
          1.0f);
    TsProtoBuf::Mat4 message;
    Mat4ToProto(m, message);
    const TMat4 back = Mat4FromProto(WireTrip(message));
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_EQ(Bits(back.m[r][c]), Bits(m.m[r][c])) << r << "," << c;
    }

    TsProtoBuf::Mat4 onlyRow3;
    Vec4ToProto(TVec4(1, 2, 3, 1), *onlyRow3.mutable_row3());
    EXPECT_FALSE(onlyRow3.IsInitialized());
    // Converted without a wire trip, because parsing would fail on the missing rows.
    const TMat4 partial = Mat4FromProto(onlyRow3);
    EXPECT_EQ(partial.m[0][0], 0.0f);  // not the identity
    EXPECT_EQ(partial.m[3][2], 3.0f);
}

TEST(ProtoMaterial, ColoursGoToTheirFieldsAndAbsentOnesReadAsZero) {
    TMaterial material;
    // Each field gets a different colour, so two swapped fields cannot go unnoticed.
    material.diffuse = TColor(1, 0, 0, 1);
    material.ambient = TColor(0, 1, 0, 1);
    material.specular = TColor(0, 0, 1, 1);
    material.emissive = TColor(1, 1, 1, 0);
    material.power = 12.5f;
    TsProtoBuf::Material message;
    MaterialToProto(material, message);
    EXPECT_EQ(message.diffuse().argb(), 0xFFFF0000u);
    EXPECT_EQ(message.ambient().argb(), 0xFF00FF00u);
    EXPECT_EQ(message.specular().argb(), 0xFF0000FFu);
    EXPECT_EQ(message.emissive().argb(), 0x00FFFFFFu);
    EXPECT_TRUE(message.has_power());
    EXPECT_EQ(MaterialFromProto(WireTrip(message)), material);

    TsProtoBuf::Material sparse;
    sparse.mutable_diffuse()->set_argb(0xFF102030u);
    const TMaterial read = MaterialFromProto(sparse);
    EXPECT_EQ(read.ambient, TColor());
    EXPECT_EQ(read.power, 0.0f);
    // The blue byte 0x30 is 48, so the component is 48 / 255, about 0.188. That has no exact float
    // form, hence the tolerant comparison.
    EXPECT_FLOAT_EQ(read.diffuse.b, 0x30 / 255.0f);
}

TEST(ProtoWire, UnknownFieldsAreSkippedAndOutOfRangeEnumsDropped) {
    TsProtoBuf::Color color;
    color.set_argb(0x12345678u);
    // Field 9 (varint 5) and field 10 (fixed32) appended: unknown to the schema.
    std::string bytes = color.SerializeAsString() + std::string("\x48\x05\x55\x01\x02\x03\x04", 7);
    TsProtoBuf::Color parsed;
    ASSERT_TRUE(parsed.ParseFromString(bytes));
    EXPECT_EQ(parsed.argb(), 0x12345678u);

    // AbstractEffect with blend_mode 7: field 4, varint.
    TsProtoBuf::AbstractEffect abstract;
    ASSERT_TRUE(abstract.ParseFromString(std::string("\x20\x07", 2)));
    // A proto2 parser sets an enum number it does not know aside as an unknown field. The parse
    // succeeds, the field counts as absent, and the getter returns its default.
    EXPECT_FALSE(abstract.has_blend_mode());
    EXPECT_EQ(abstract.blend_mode(), TsProtoBuf::BLEND_OTHER);
}

TEST(ProtoWire, EmptyAndDefaultValuedPresentFieldsAreWritten) {
    TsProtoBuf::Effect effect;
    effect.mutable_effect2d();
    // The length is passed because the literal contains a zero byte, at which a plain C string
    // would end.
    EXPECT_EQ(effect.SerializeAsString(), std::string("\x1a\x00", 2));

    TsProtoBuf::BasicEffect basic;
    // Setting an empty string still makes the field present, so it is written with length zero and
    // not left out.
    basic.set_texture("");
    EXPECT_EQ(basic.SerializeAsString(), std::string("\x22\x00", 2));

    TsProtoBuf::InkingEffect inking;
    inking.mutable_effect3d()->set_use_ambient(true);
    inking.set_ink_width(2.0f);
    TsProtoBuf::InkingEffect parsed;
    ASSERT_TRUE(parsed.ParseFromString(inking.SerializeAsString()));
    EXPECT_EQ(parsed.ink_width(), 2.0f);
}

TEST(ProtoEnums, EngineValuesMapBothWays) {
    struct Case {
        const char* name;
        int (*to)(int);
        int (*from)(int);
        // The first engine value of the enum and how many consecutive values follow from it,
        // counting the first.
        int firstEngine, count;
    };
    const Case cases[] = {
        {"blend", BlendModeToProto, BlendModeFromProto, 0, 5},
        {"cull", CullModeToProto, CullModeFromProto, 1, 3},
        {"filter", TextureFilterToProto, TextureFilterFromProto, 0, 2},
        {"address", TextureAddressToProto, TextureAddressFromProto, 0, 3},
        {"shade", ShadeModeToProto, ShadeModeFromProto, 1, 2},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < c.count; ++i) {
            // Stored numbers start at 2, so cull modes 1, 2 and 3 become 2, 3 and 4.
            EXPECT_EQ(c.to(c.firstEngine + i), i + 2) << c.name;
            EXPECT_EQ(c.from(i + 2), c.firstEngine + i) << c.name;
        }
        // One step outside the range on either side is stored as 1. For cull modes those are the
        // engine values 0 and 4.
        EXPECT_EQ(c.to(c.firstEngine - 1), 1) << c.name;
        EXPECT_EQ(c.to(c.firstEngine + c.count), 1) << c.name;
        // The way back is not symmetric: 1, 0 and the first number past the range all read as -1,
        // so an unknown value stays recognisable in the engine.
        EXPECT_EQ(c.from(1), -1) << c.name;
        EXPECT_EQ(c.from(c.count + 2), -1) << c.name;
        EXPECT_EQ(c.from(0), -1) << c.name;
    }
    EXPECT_EQ(BlendModeToProto(5), 1);  // copy and accumulate modes are not stored
    EXPECT_EQ(BlendModeToProto(6), 1);
}

TEST(ProtoEnums, MeshPrimitivesMapAndRoundTrip) {
    // Kinds 1 to 6 map one to one but in a different order. The last two pairs are out of range
    // and share the stored value 2 with kind 6.
    const int toProto[][2] = {{1, 6}, {2, 4}, {3, 5}, {4, 1}, {5, 3}, {6, 2}, {0, 2}, {7, 2}};
    for (const auto& pair : toProto) EXPECT_EQ(MeshEnumToProto(pair[0]), pair[1]) << pair[0];
    // Starts from the engine side and stays within 1 to 6, since 0 and 7 would come back as 6.
    for (int kind = 1; kind <= 6; ++kind) EXPECT_EQ(MeshEnumFromProto(MeshEnumToProto(kind)), kind);
    // Unknown stored numbers fall back to kind 6, not to -1 as the enums above do.
    EXPECT_EQ(MeshEnumFromProto(0), 6);
    EXPECT_EQ(MeshEnumFromProto(9), 6);
}

}  // namespace effectconvert_test
