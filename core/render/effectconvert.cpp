/*
 * Converts vectors, matrices, colours, materials and enumeration values between the engine's types
 * and their protobuf messages. Larger conversions rest on smaller ones: a matrix goes row by row
 * through the four-component vector, a material's colours through the packed 32-bit colour. The
 * functions keep no state and report no errors; an enumeration value without a counterpart turns
 * into a fallback value instead.
 */
#include "core/render/effectconvert.h"

#include "proto/color.pb.h"
#include "proto/effect.pb.h"
#include "proto/mat.pb.h"
#include "proto/material.pb.h"
#include "proto/vec.pb.h"

namespace TS50 {

TVec2 Vec2FromProto(const TsProtoBuf::Vec2& message) { return TVec2(message.x(), message.y()); }

TVec3 Vec3FromProto(const TsProtoBuf::Vec3& message) { return TVec3(message.x(), message.y(), message.z()); }

TVec4 Vec4FromProto(const TsProtoBuf::Vec4& message) {
    return TVec4(message.x(), message.y(), message.z(), message.w());
}

void Vec2ToProto(const TVec2& v, TsProtoBuf::Vec2& message) {
    message.set_x(v.x);
    message.set_y(v.y);
}

void Vec3ToProto(const TVec3& v, TsProtoBuf::Vec3& message) {
    message.set_x(v.x);
    message.set_y(v.y);
    message.set_z(v.z);
}

void Vec4ToProto(const TVec4& v, TsProtoBuf::Vec4& message) {
    message.set_x(v.x);
    message.set_y(v.y);
    message.set_z(v.z);
    message.set_w(v.w);
}

// A message with no rows therefore gives an all-zero matrix, not the identity.
TMat4 Mat4FromProto(const TsProtoBuf::Mat4& message) {
    // Absent rows read as the default instance: zeros.
    return TMat4::FromRows(Vec4FromProto(message.row0()), Vec4FromProto(message.row1()), Vec4FromProto(message.row2()),
                           Vec4FromProto(message.row3()));
}

// Asking for a mutable row creates it, so all four rows are present in the message even when their
// values are zero.
void Mat4ToProto(const TMat4& m, TsProtoBuf::Mat4& message) {
    Vec4ToProto(m.m[0], *message.mutable_row0());
    Vec4ToProto(m.m[1], *message.mutable_row1());
    Vec4ToProto(m.m[2], *message.mutable_row2());
    Vec4ToProto(m.m[3], *message.mutable_row3());
}

TColor32 ColorFromProto(const TsProtoBuf::Color& message) {
    TColor32 c;
    c.SetValue(message.argb());
    return c;
}

void ColorToProto(const TColor32& c, TsProtoBuf::Color& message) { message.set_argb(c.value); }

TColor TColorFromProto(const TsProtoBuf::Color& message) {
    TColor c;
    c.SetFromColor32(ColorFromProto(message));
    return c;
}

// Packing four float channels into 32 bits loses precision, so a colour that is saved and loaded
// may differ slightly from the original.
void TColorToProto(const TColor& c, TsProtoBuf::Color& message) { ColorToProto(TColor32::FromColor(c), message); }

void MaterialToProto(const TMaterial& material, TsProtoBuf::Material& message) {
    TColorToProto(material.diffuse, *message.mutable_diffuse());
    TColorToProto(material.ambient, *message.mutable_ambient());
    TColorToProto(material.specular, *message.mutable_specular());
    TColorToProto(material.emissive, *message.mutable_emissive());
    message.set_power(material.power);
}

// Colours absent from the message need no check: protobuf's getters then return the default
// instance.
TMaterial MaterialFromProto(const TsProtoBuf::Material& message) {
    TMaterial material;
    material.diffuse = TColorFromProto(message.diffuse());
    material.ambient = TColorFromProto(message.ambient());
    material.specular = TColorFromProto(message.specular());
    material.emissive = TColorFromProto(message.emissive());
    material.power = message.power();
    return material;
}

// Primitives 1 to 6 become 6, 4, 5, 1, 3 and 2. Primitive 6 has no case of its own: it shares the
// default with unknown values, so an unknown one reads back as 6.
int MeshEnumToProto(int primitive) {
    switch (primitive) {
        case 1:
            return 6;
        case 2:
            return 4;
        case 3:
            return 5;
        case 4:
            return 1;
        case 5:
            return 3;
        default:
            return 2;
    }
}

// The inverse of MeshEnumToProto for 1 to 6; for example, 2 is written as 4 and 4 reads back as 2.
// Message value 2 takes the default, as do values outside the table. A case changed in one switch
// must be changed in the other.
int MeshEnumFromProto(int meshPrimitive) {
    switch (meshPrimitive) {
        case 1:
            return 4;
        case 3:
            return 5;
        case 4:
            return 2;
        case 5:
            return 3;
        case 6:
            return 1;
        default:
            return 6;
    }
}

namespace {

// Engine values first .. first + count - 1 map to message values 2 .. count + 1; anything else to 1 (other).
int ToProtoRange(int value, int first, int count) {
    // For first 1 and count 3, value 3 gives 3 - 1 + 2 = 4, while 0 and 4 both give 1.
    return value >= first && value < first + count ? value - first + 2 : 1;
}

// Message values 0 and 1 both read as -1, so a value written as "other" does not come back as what
// it was.
int FromProtoRange(int value, int first, int count) { return value >= 2 && value < count + 2 ? value - 2 + first : -1; }

}  // namespace

// Each pair must pass the same first and count, or values shift between saving and loading. Blend
// modes 0 to 4 are stored as 2 to 6; modes 5 and 6 lie outside the range, are stored as 1 and read
// back as -1.
int BlendModeToProto(int blendMode) { return ToProtoRange(blendMode, 0, 5); }
int BlendModeFromProto(int value) { return FromProtoRange(value, 0, 5); }
int CullModeToProto(int cullMode) { return ToProtoRange(cullMode, 1, 3); }
int CullModeFromProto(int value) { return FromProtoRange(value, 1, 3); }
int TextureFilterToProto(int filter) { return ToProtoRange(filter, 0, 2); }
int TextureFilterFromProto(int value) { return FromProtoRange(value, 0, 2); }
int TextureAddressToProto(int mode) { return ToProtoRange(mode, 0, 3); }
int TextureAddressFromProto(int value) { return FromProtoRange(value, 0, 3); }
// Only modes 1 and 2 are kept, as 2 and 3; the toon effect's shade mode 3 would be stored as 1.
int ShadeModeToProto(int shadeMode) { return ToProtoRange(shadeMode, 1, 2); }
int ShadeModeFromProto(int value) { return FromProtoRange(value, 1, 2); }

}  // namespace TS50
