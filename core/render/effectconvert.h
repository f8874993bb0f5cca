#pragma once

#include "core/base/color.h"
#include "core/base/mat.h"
#include "core/base/vec.h"
#include "core/render/effect.h"

namespace TsProtoBuf {
class Color;
class Material;
class Vec2;
class Vec3;
class Vec4;
class Mat4;
}  // namespace TsProtoBuf

namespace TS50 {

// Conversions between engine values and the small messages of the .p3d model format.

TVec2 Vec2FromProto(const TsProtoBuf::Vec2& message);
TVec3 Vec3FromProto(const TsProtoBuf::Vec3& message);
TVec4 Vec4FromProto(const TsProtoBuf::Vec4& message);
// Every component becomes present.
void Vec2ToProto(const TVec2& v, TsProtoBuf::Vec2& message);
void Vec3ToProto(const TVec3& v, TsProtoBuf::Vec3& message);
void Vec4ToProto(const TVec4& v, TsProtoBuf::Vec4& message);

// An absent row reads as zeros.
TMat4 Mat4FromProto(const TsProtoBuf::Mat4& message);
void Mat4ToProto(const TMat4& m, TsProtoBuf::Mat4& message);

TColor32 ColorFromProto(const TsProtoBuf::Color& message);
void ColorToProto(const TColor32& c, TsProtoBuf::Color& message);
// Each byte divided by 255; back, each component (clamped to 0..1) times 255, truncated.
TColor TColorFromProto(const TsProtoBuf::Color& message);
void TColorToProto(const TColor& c, TsProtoBuf::Color& message);

// All five fields become present; an absent colour reads as transparent black.
void MaterialToProto(const TMaterial& material, TsProtoBuf::Material& message);
TMaterial MaterialFromProto(const TsProtoBuf::Material& message);

// Renderer primitive kinds (1 point list, 2 line list, 3 line strip, 4 triangle list, 5 triangle strip,
// 6 triangle fan) to and from the mesh message's primitive enum (1 triangle list, 2 triangle fan, 3 triangle
// strip, 4 line list, 5 line strip, 6 point list). Unknown kinds map to a fan either way.
int MeshEnumToProto(int primitive);
int MeshEnumFromProto(int meshPrimitive);

// Render-state enums of the effect messages. Writing maps an unknown engine value to 1; reading maps 1 or any
// value not listed to -1.
int BlendModeToProto(int blendMode);
int BlendModeFromProto(int value);
int CullModeToProto(int cullMode);
int CullModeFromProto(int value);
int TextureFilterToProto(int filter);
int TextureFilterFromProto(int value);
int TextureAddressToProto(int mode);
int TextureAddressFromProto(int value);
int ShadeModeToProto(int shadeMode);
int ShadeModeFromProto(int value);

}  // namespace TS50
