/*
 * Gives the engine and the device a shared Direct3D 9 vocabulary: constants, enums and plain
 * records, with a few constexpr helpers that pack colours, shader versions and the end of a vertex
 * declaration. It keeps no state. The enums have fixed underlying types, so a variable of one can
 * also hold a number that has no name here, and a switch over one has to allow for that.
 */
#pragma once

#include <cstdint>

#include "host/dx/result.h"
#include "host/win/types.h"  // RECT, shared with the windowing layer

namespace host {

// Values, records and state names of the Direct3D 9 stand-in. The numbers are the platform's usual ones, so that
// state caches indexed by state number and logs that print them behave as the engine expects.

using D3DCOLOR = std::uint32_t;  // 0xAARRGGBB

// Each channel is cut to its low 8 bits, not clamped: 256 becomes 0. ARGB(0x80, 0xFF, 0, 0x10)
// gives 0x80FF0010.
constexpr D3DCOLOR D3DCOLOR_ARGB(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return ((a & 0xFFu) << 24) | ((r & 0xFFu) << 16) | ((g & 0xFFu) << 8) | (b & 0xFFu);
}
// Alpha is filled with 0xFF so the colour is opaque if alpha is read: XRGB(255, 128, 0) gives
// 0xFFFF8000.
constexpr D3DCOLOR D3DCOLOR_XRGB(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return D3DCOLOR_ARGB(0xFF, r, g, b);
}

// Colour names list the channels from the highest bits down, so A8R8G8B8 has the layout of
// D3DCOLOR, while A8B8G8R8 has red and blue exchanged. An X marks bits that carry no data.
enum D3DFORMAT : std::uint32_t {
    D3DFMT_UNKNOWN = 0,
    D3DFMT_R8G8B8 = 20,
    D3DFMT_A8R8G8B8 = 21,
    D3DFMT_X8R8G8B8 = 22,
    D3DFMT_R5G6B5 = 23,
    D3DFMT_X1R5G5B5 = 24,
    D3DFMT_A1R5G5B5 = 25,
    D3DFMT_A4R4G4B4 = 26,
    D3DFMT_A8R3G3B2 = 29,
    D3DFMT_X4R4G4B4 = 30,
    D3DFMT_A2B10G10R10 = 31,
    D3DFMT_A8B8G8R8 = 32,
    D3DFMT_X8B8G8R8 = 33,
    D3DFMT_A2R10G10B10 = 35,
    D3DFMT_D32 = 71,
    D3DFMT_D24S8 = 75,
    D3DFMT_D24X8 = 77,
    D3DFMT_D16 = 80,
    D3DFMT_INDEX16 = 101,
};

enum D3DPOOL : std::uint32_t {
    D3DPOOL_DEFAULT = 0,
    D3DPOOL_MANAGED = 1,
    D3DPOOL_SYSTEMMEM = 2,
    D3DPOOL_SCRATCH = 3,
};

// Usage values are single bits and are combined with OR; test them with AND, not equality.
constexpr std::uint32_t D3DUSAGE_RENDERTARGET = 0x1;
constexpr std::uint32_t D3DUSAGE_DEPTHSTENCIL = 0x2;
constexpr std::uint32_t D3DUSAGE_DYNAMIC = 0x200;
constexpr std::uint32_t D3DUSAGE_AUTOGENMIPMAP = 0x400;
// Format queries only (CheckDeviceFormat): blending onto the format, and wrap addressing with mipmaps.
constexpr std::uint32_t D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING = 0x80000;
constexpr std::uint32_t D3DUSAGE_QUERY_WRAPANDMIP = 0x200000;

constexpr std::uint32_t D3DLOCK_READONLY = 0x10;
constexpr std::uint32_t D3DLOCK_DISCARD = 0x2000;

// Clear flags combine too: target, depth and stencil together are 0x7.
constexpr std::uint32_t D3DCLEAR_TARGET = 0x1;
constexpr std::uint32_t D3DCLEAR_ZBUFFER = 0x2;
constexpr std::uint32_t D3DCLEAR_STENCIL = 0x4;

enum D3DRESOURCETYPE : std::uint32_t {
    D3DRTYPE_SURFACE = 1,
    D3DRTYPE_TEXTURE = 3,
    D3DRTYPE_CUBETEXTURE = 5,
};

enum D3DDEVTYPE : std::uint32_t {
    D3DDEVTYPE_HAL = 1,
    D3DDEVTYPE_REF = 2,
};

// Apart from NONE, the value is the number of samples itself.
enum D3DMULTISAMPLE_TYPE : std::uint32_t {
    D3DMULTISAMPLE_NONE = 0,
    D3DMULTISAMPLE_2_SAMPLES = 2,
    D3DMULTISAMPLE_4_SAMPLES = 4,
    D3DMULTISAMPLE_6_SAMPLES = 6,
};

enum D3DBACKBUFFER_TYPE : std::uint32_t {
    D3DBACKBUFFER_TYPE_MONO = 0,
};

// Faces run in axis pairs: face / 2 is the axis and an odd number is the negative side. Face 3
// gives axis 1, so negative Y.
enum D3DCUBEMAP_FACES : std::uint32_t {
    D3DCUBEMAP_FACE_POSITIVE_X = 0,
    D3DCUBEMAP_FACE_NEGATIVE_X = 1,
    D3DCUBEMAP_FACE_POSITIVE_Y = 2,
    D3DCUBEMAP_FACE_NEGATIVE_Y = 3,
    D3DCUBEMAP_FACE_POSITIVE_Z = 4,
    D3DCUBEMAP_FACE_NEGATIVE_Z = 5,
};

// The type decides how many vertices a primitive count needs: 5 triangles take 15 vertices as a
// list, but 7 as a strip or fan.
enum D3DPRIMITIVETYPE : std::uint32_t {
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
};

enum D3DTRANSFORMSTATETYPE : std::uint32_t {
    D3DTS_VIEW = 2,
    D3DTS_PROJECTION = 3,
    // This number lies far from the other two, so a table indexed directly by transform state
    // would need 257 entries.
    D3DTS_WORLD = 256,
};

enum D3DRENDERSTATETYPE : std::uint32_t {
    D3DRS_ZENABLE = 7,
    D3DRS_FILLMODE = 8,
    D3DRS_SHADEMODE = 9,
    D3DRS_ZWRITEENABLE = 14,
    D3DRS_ALPHATESTENABLE = 15,
    D3DRS_LASTPIXEL = 16,
    D3DRS_SRCBLEND = 19,
    D3DRS_DESTBLEND = 20,
    D3DRS_CULLMODE = 22,
    D3DRS_ZFUNC = 23,
    D3DRS_ALPHAREF = 24,
    D3DRS_ALPHAFUNC = 25,
    D3DRS_DITHERENABLE = 26,
    D3DRS_ALPHABLENDENABLE = 27,
    D3DRS_FOGENABLE = 28,
    D3DRS_SPECULARENABLE = 29,
    D3DRS_STENCILENABLE = 52,
    D3DRS_TEXTUREFACTOR = 60,
    D3DRS_CLIPPING = 136,
    D3DRS_LIGHTING = 137,
    D3DRS_AMBIENT = 139,
    D3DRS_COLORVERTEX = 141,
    D3DRS_LOCALVIEWER = 142,
    D3DRS_NORMALIZENORMALS = 143,
    D3DRS_DIFFUSEMATERIALSOURCE = 145,
    D3DRS_SPECULARMATERIALSOURCE = 146,
    D3DRS_AMBIENTMATERIALSOURCE = 147,
    D3DRS_EMISSIVEMATERIALSOURCE = 148,
    D3DRS_MULTISAMPLEANTIALIAS = 161,
    D3DRS_COLORWRITEENABLE = 168,
    D3DRS_BLENDOP = 171,
    D3DRS_SCISSORTESTENABLE = 174,
    D3DRS_ANTIALIASEDLINEENABLE = 176,
    D3DRS_BLENDFACTOR = 193,
    D3DRS_SEPARATEALPHABLENDENABLE = 206,
    D3DRS_SRCBLENDALPHA = 207,
    D3DRS_DESTBLENDALPHA = 208,
    D3DRS_BLENDOPALPHA = 209,
};
// Table size for values indexed by state number. The highest state named above is 209, so it fits;
// a new state must stay below 256.
constexpr std::uint32_t kRenderStateCount = 256;

enum D3DFILLMODE : std::uint32_t { D3DFILL_POINT = 1, D3DFILL_WIREFRAME = 2, D3DFILL_SOLID = 3 };
enum D3DSHADEMODE : std::uint32_t { D3DSHADE_FLAT = 1, D3DSHADE_GOURAUD = 2 };
// The name says which winding is thrown away. Numbering starts at 1, so a zeroed state is not the
// same as NONE.
enum D3DCULL : std::uint32_t { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3 };
enum D3DZBUFFERTYPE : std::uint32_t { D3DZB_FALSE = 0, D3DZB_TRUE = 1 };

// The value minus one works as a bit set of less (1), equal (2) and greater (4): LESSEQUAL is 4,
// and 4 - 1 = 3 = less + equal. The order matters to the D3DPCMPCAPS bits as well.
enum D3DCMPFUNC : std::uint32_t {
    D3DCMP_NEVER = 1,
    D3DCMP_LESS = 2,
    D3DCMP_EQUAL = 3,
    D3DCMP_LESSEQUAL = 4,
    D3DCMP_GREATER = 5,
    D3DCMP_NOTEQUAL = 6,
    D3DCMP_GREATEREQUAL = 7,
    D3DCMP_ALWAYS = 8,
};

// From SRCCOLOR to INVDESTCOLOR the factors come in pairs, with an odd number followed by its
// inverse: SRCALPHA is 5, INVSRCALPHA 6.
enum D3DBLEND : std::uint32_t {
    D3DBLEND_ZERO = 1,
    D3DBLEND_ONE = 2,
    D3DBLEND_SRCCOLOR = 3,
    D3DBLEND_INVSRCCOLOR = 4,
    D3DBLEND_SRCALPHA = 5,
    D3DBLEND_INVSRCALPHA = 6,
    D3DBLEND_DESTALPHA = 7,
    D3DBLEND_INVDESTALPHA = 8,
    D3DBLEND_DESTCOLOR = 9,
    D3DBLEND_INVDESTCOLOR = 10,
    D3DBLEND_SRCALPHASAT = 11,
    D3DBLEND_BOTHSRCALPHA = 12,
    D3DBLEND_BOTHINVSRCALPHA = 13,
    D3DBLEND_BLENDFACTOR = 14,
    D3DBLEND_INVBLENDFACTOR = 15,
};

// SUBTRACT takes destination from source; REVSUBTRACT takes source from destination.
enum D3DBLENDOP : std::uint32_t {
    D3DBLENDOP_ADD = 1,
    D3DBLENDOP_SUBTRACT = 2,
    D3DBLENDOP_REVSUBTRACT = 3,
    D3DBLENDOP_MIN = 4,
    D3DBLENDOP_MAX = 5,
};

enum D3DMATERIALCOLORSOURCE : std::uint32_t { D3DMCS_MATERIAL = 0, D3DMCS_COLOR1 = 1, D3DMCS_COLOR2 = 2 };

// One bit for each channel; 0xF writes all four and 0 leaves the colour target unchanged.
constexpr std::uint32_t D3DCOLORWRITEENABLE_RED = 0x1;
constexpr std::uint32_t D3DCOLORWRITEENABLE_GREEN = 0x2;
constexpr std::uint32_t D3DCOLORWRITEENABLE_BLUE = 0x4;
constexpr std::uint32_t D3DCOLORWRITEENABLE_ALPHA = 0x8;

enum D3DTEXTURESTAGESTATETYPE : std::uint32_t {
    D3DTSS_COLOROP = 1,
    D3DTSS_COLORARG1 = 2,
    D3DTSS_COLORARG2 = 3,
    D3DTSS_ALPHAOP = 4,
    D3DTSS_ALPHAARG1 = 5,
    D3DTSS_ALPHAARG2 = 6,
    D3DTSS_TEXCOORDINDEX = 11,
};
// Covers the highest stage state above, 11, with room to spare; it is the size for one stage, not
// for all stages.
constexpr std::uint32_t kTextureStageStateCount = 64;

// The numbers are not continuous (9 is absent), so do not loop over them or use them as a dense
// index.
enum D3DTEXTUREOP : std::uint32_t {
    D3DTOP_DISABLE = 1,
    D3DTOP_SELECTARG1 = 2,
    D3DTOP_SELECTARG2 = 3,
    D3DTOP_MODULATE = 4,
    D3DTOP_MODULATE2X = 5,
    D3DTOP_MODULATE4X = 6,
    D3DTOP_ADD = 7,
    D3DTOP_ADDSIGNED = 8,
    D3DTOP_SUBTRACT = 10,
};

// A texture argument is a source in the low four bits plus optional modifier bits. 0x12 is the
// complement of the texture colour: 0x12 & 0x0F = 2 picks TEXTURE and 0x10 remains as the
// modifier. Mask before comparing with a source.
constexpr std::uint32_t D3DTA_SELECTMASK = 0x0F;
constexpr std::uint32_t D3DTA_DIFFUSE = 0x00;
constexpr std::uint32_t D3DTA_CURRENT = 0x01;
constexpr std::uint32_t D3DTA_TEXTURE = 0x02;
constexpr std::uint32_t D3DTA_TFACTOR = 0x03;
constexpr std::uint32_t D3DTA_SPECULAR = 0x04;
constexpr std::uint32_t D3DTA_COMPLEMENT = 0x10;
constexpr std::uint32_t D3DTA_ALPHAREPLICATE = 0x20;

enum D3DSAMPLERSTATETYPE : std::uint32_t {
    D3DSAMP_ADDRESSU = 1,
    D3DSAMP_ADDRESSV = 2,
    D3DSAMP_ADDRESSW = 3,
    D3DSAMP_BORDERCOLOR = 4,
    D3DSAMP_MAGFILTER = 5,
    D3DSAMP_MINFILTER = 6,
    D3DSAMP_MIPFILTER = 7,
    // This state carries a float's bit pattern in its 32-bit value, so it must be reinterpreted
    // and not converted as an integer.
    D3DSAMP_MIPMAPLODBIAS = 8,
    D3DSAMP_MAXANISOTROPY = 10,
};
constexpr std::uint32_t kSamplerStateCount = 64;

enum D3DTEXTUREADDRESS : std::uint32_t {
    D3DTADDRESS_WRAP = 1,
    D3DTADDRESS_MIRROR = 2,
    D3DTADDRESS_CLAMP = 3,
    D3DTADDRESS_BORDER = 4,
    D3DTADDRESS_MIRRORONCE = 5,
};

enum D3DTEXTUREFILTERTYPE : std::uint32_t {
    // As the mip filter, NONE turns mipmapping off.
    D3DTEXF_NONE = 0,
    D3DTEXF_POINT = 1,
    D3DTEXF_LINEAR = 2,
    D3DTEXF_ANISOTROPIC = 3,
};

// Flexible vertex format bits, for the layouts the engine draws with.
constexpr std::uint32_t D3DFVF_XYZ = 0x002;
constexpr std::uint32_t D3DFVF_XYZRHW = 0x004;
// Isolates the position kind: compare the masked value with XYZ (2) or XYZRHW (4), which stands
// for vertices already in screen space.
constexpr std::uint32_t D3DFVF_POSITION_MASK = 0x00E;
constexpr std::uint32_t D3DFVF_NORMAL = 0x010;
constexpr std::uint32_t D3DFVF_DIFFUSE = 0x040;
constexpr std::uint32_t D3DFVF_TEX1 = 0x100;
// The number of texture coordinate sets is (fvf & 0xF00) >> 8. XYZ, NORMAL, DIFFUSE and TEX1 add
// up to 0x152, which gives one set.
constexpr std::uint32_t D3DFVF_TEXCOUNT_MASK = 0xF00;

enum D3DLIGHTTYPE : std::uint32_t { D3DLIGHT_POINT = 1, D3DLIGHT_SPOT = 2, D3DLIGHT_DIRECTIONAL = 3 };

enum D3DQUERYTYPE : std::uint32_t { D3DQUERYTYPE_RESOURCEMANAGER = 1, D3DQUERYTYPE_EVENT = 8 };
constexpr std::uint32_t D3DISSUE_END = 0x1;
constexpr std::uint32_t D3DISSUE_BEGIN = 0x2;
constexpr std::uint32_t D3DGETDATA_FLUSH = 0x1;

constexpr std::uint32_t D3DPTEXTURECAPS_POW2 = 0x2;
constexpr std::uint32_t D3DPTEXTURECAPS_SQUAREONLY = 0x20;
constexpr std::uint32_t D3DPTEXTURECAPS_NONPOW2CONDITIONAL = 0x100;
constexpr std::uint32_t D3DPTEXTURECAPS_CUBEMAP = 0x800;
constexpr std::uint32_t D3DPMISCCAPS_SEPARATEALPHABLEND = 0x20000;
constexpr std::uint32_t D3DCAPS2_DYNAMICTEXTURES = 0x20000000;
// The bit for a comparison is 1 << (function - 1): GREATEREQUAL is 7, so 1 << 6 = 0x40. The eight
// functions together make 0xFF.
constexpr std::uint32_t D3DPCMPCAPS_GREATEREQUAL = 0x40;
constexpr std::uint32_t D3DPCMPCAPS_ALL = 0xFF;

constexpr std::uint32_t D3DPRESENT_INTERVAL_DEFAULT = 0x0;
constexpr std::uint32_t D3DPRESENT_INTERVAL_ONE = 0x1;
constexpr std::uint32_t D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000u;

constexpr std::uint32_t D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
constexpr std::uint32_t D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;

constexpr std::uint32_t D3DCURSOR_IMMEDIATE_UPDATE = 0x1;

// Version (1, 1) gives 0xFFFE0101. Neither part is masked, so a minor number above 255 would run
// into the major byte.
constexpr std::uint32_t D3DVS_VERSION(std::uint32_t major, std::uint32_t minor) {
    return 0xFFFE0000u | (major << 8) | minor;
}
// The high half differs from the vertex form, so the first token alone tells the two kinds apart:
// (1, 4) gives 0xFFFF0104.
constexpr std::uint32_t D3DPS_VERSION(std::uint32_t major, std::uint32_t minor) {
    return 0xFFFF0000u | (major << 8) | minor;
}

// The right and bottom edges are exclusive: (0, 0, 10, 5) covers 50 pixels.
struct D3DRECT {
    std::int32_t x1, y1, x2, y2;
};

struct D3DVECTOR {
    float x, y, z;
};

struct D3DCOLORVALUE {
    float r, g, b, a;
};

// A 4x4 matrix of row vectors: a point is transformed as p' = p x M, the translation sits in row 3.
struct D3DMATRIX {
    // Indexed as [row][column], so x' = x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0] for a
    // point with w = 1.
    float m[4][4];
};

struct D3DVIEWPORT9 {
    std::uint32_t X, Y, Width, Height;
    float MinZ, MaxZ;
};

struct D3DLIGHT9 {
    D3DLIGHTTYPE Type;
    D3DCOLORVALUE Diffuse, Specular, Ambient;
    D3DVECTOR Position, Direction;
    // Brightness at distance d is scaled by 1 / (A0 + A1 * d + A2 * d * d): with 0, 1, 0 a light
    // at distance 4 gives a quarter. Theta and Phi are the spot's inner and outer cone angles in
    // radians.
    float Range, Falloff, Attenuation0, Attenuation1, Attenuation2, Theta, Phi;
};

struct D3DMATERIAL9 {
    D3DCOLORVALUE Diffuse, Ambient, Specular, Emissive;
    float Power;
};

// Row y begins at pBits + y * Pitch. Step by Pitch and not by width times pixel size, since rows
// may be padded.
struct D3DLOCKED_RECT {
    std::int32_t Pitch;  // bytes per row
    void* pBits;
};

struct D3DSURFACE_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    std::uint32_t Usage;
    D3DPOOL Pool;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    std::uint32_t MultiSampleQuality;
    std::uint32_t Width, Height;
};

// The device capabilities the engine reads; tests change them through the Direct3D object.
struct D3DCAPS9 {
    D3DDEVTYPE DeviceType;
    std::uint32_t Caps2;
    std::uint32_t TextureCaps;
    std::uint32_t AlphaCmpCaps;
    std::uint32_t PrimitiveMiscCaps;
    std::uint32_t MaxTextureWidth, MaxTextureHeight;
    std::uint32_t MaxPrimitiveCount;
    std::uint32_t MaxVertexIndex;
    std::uint32_t MaxActiveLights;
    std::uint32_t MaxTextureBlendStages;
    std::uint32_t MaxSimultaneousTextures;
    // Compare with D3DVS_VERSION values. The major number sits above the minor, so plain integer
    // comparison orders versions correctly.
    std::uint32_t VertexShaderVersion;
    std::uint32_t PixelShaderVersion;
    std::uint32_t MaxVertexShaderConst;
};

struct D3DADAPTER_IDENTIFIER9 {
    char Driver[512];
    char Description[512];
    std::uint32_t VendorId, DeviceId;
};

// The presentation record: back-buffer size and format, windowed or not, depth buffer, vertical sync.
struct D3DPRESENT_PARAMETERS {
    std::uint32_t BackBufferWidth = 0;
    std::uint32_t BackBufferHeight = 0;
    D3DFORMAT BackBufferFormat = D3DFMT_X8R8G8B8;
    std::uint32_t BackBufferCount = 1;
    D3DMULTISAMPLE_TYPE MultiSampleType = D3DMULTISAMPLE_NONE;
    std::uint32_t MultiSampleQuality = 0;
    bool Windowed = true;
    bool EnableAutoDepthStencil = true;
    D3DFORMAT AutoDepthStencilFormat = D3DFMT_D24S8;
    std::uint32_t PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
};

// One element of a vertex declaration; the list ends with D3DDECL_END().
struct D3DVERTEXELEMENT9 {
    std::uint16_t Stream;
    std::uint16_t Offset;
    std::uint8_t Type;
    std::uint8_t Method;
    std::uint8_t Usage;
    std::uint8_t UsageIndex;
};

// One byte wide, to fit the Type field of an element. FLOATn has the value n - 1, so FLOAT3 is 2
// and occupies 12 bytes.
enum D3DDECLTYPE : std::uint8_t {
    D3DDECLTYPE_FLOAT1 = 0,
    D3DDECLTYPE_FLOAT2 = 1,
    D3DDECLTYPE_FLOAT3 = 2,
    D3DDECLTYPE_FLOAT4 = 3,
    D3DDECLTYPE_D3DCOLOR = 4,
    D3DDECLTYPE_UNUSED = 17,
};
enum D3DDECLMETHOD : std::uint8_t { D3DDECLMETHOD_DEFAULT = 0 };
enum D3DDECLUSAGE : std::uint8_t {
    D3DDECLUSAGE_POSITION = 0,
    D3DDECLUSAGE_NORMAL = 3,
    D3DDECLUSAGE_TEXCOORD = 5,
    D3DDECLUSAGE_COLOR = 10,
};
// Stream 0xFF is what marks the end, so real elements must use other stream numbers. Code that
// walks a declaration relies on this entry to stop.
constexpr D3DVERTEXELEMENT9 D3DDECL_END() { return {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0}; }

}  // namespace host
