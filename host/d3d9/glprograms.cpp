/*
 * GLSL source text that reproduces Direct3D 9 drawing in OpenGL: a general fixed-function pair, a
 * set of small 2D programs, and a toon pair driven by constant registers. The vertex programs
 * agree on attribute locations (0 position, 1 normal, 2 diffuse, 3 texture coordinates), so one
 * vertex layout can feed them all. Each also turns Direct3D's clip space into GL's in the same
 * way, flipping y, widening depth from 0..1 to -1..1 and shifting by half a pixel, so a change to
 * that conversion has to be made in every vertex source. Inputs and outputs of a pair are matched
 * by name and type when the program is linked.
 */
#include "host/d3d9/glprograms.h"

namespace host {

// Pretransformed positions carry 1/w, so the NDC position is multiplied by w again and GL's divide
// restores it with perspective-correct interpolation; a zero there counts as w = 1. For x = 0 in a
// 640-wide viewport at 0, ndc is 0.5 / 640 * 2 - 1, the centre of the first pixel. A light beyond
// its range adds nothing, not even ambient, and neither does a spot outside its outer cone.
// Between the cones the spot fades: with cosines 0.9 and 0.7, rho 0.8 and falloff 1, it gives
// half. uLightCount must not exceed 8, the size of the light arrays.
const char* const kFixedVertexSource = R"(#version 330 core
// Pixel centres on integers: Direct3D's pixel (x, y) is GL's window point (x + 0.5, y + 0.5).
const float kCentreShift = 0.5;

layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aDiffuse;
layout(location = 3) in vec2 aTexCoord;

uniform bool uPretransformed;
uniform vec4 uViewport;          // x, y, width, height in target pixels
uniform mat4 uWorldView;
uniform mat4 uProjection;
uniform mat3 uNormalMatrix;
uniform bool uLighting;
uniform bool uNormalize;
uniform bool uLocalViewer;
uniform bool uHasDiffuse;
uniform ivec4 uMaterialFromVertex;  // diffuse, ambient, specular, emissive
uniform vec4 uMaterial[4];          // diffuse, ambient, specular, emissive
uniform float uPower;
uniform vec4 uAmbient;
uniform int uLightCount;
uniform int uLightType[8];
uniform vec4 uLightDiffuse[8];
uniform vec4 uLightSpecular[8];
uniform vec4 uLightAmbient[8];
uniform vec3 uLightPosition[8];     // view space
uniform vec3 uLightDirection[8];    // view space, unit length
uniform vec4 uLightAttenuation[8];  // a0, a1, a2, range
uniform vec3 uLightSpot[8];         // cos(theta / 2), cos(phi / 2), falloff

out vec4 vDiffuse;
flat out vec4 vDiffuseFlat;
out vec4 vSpecular;
flat out vec4 vSpecularFlat;
out vec2 vTexCoord;

vec4 MaterialColor(int index) {
    return uMaterialFromVertex[index] == 1 && uHasDiffuse ? aDiffuse : uMaterial[index];
}

void main() {
    vTexCoord = aTexCoord;
    vec4 diffuse = uHasDiffuse ? aDiffuse : vec4(1.0);
    vec4 specular = vec4(0.0);
    if (uPretransformed) {
        float w = aPosition.w != 0.0 ? 1.0 / aPosition.w : 1.0;
        vec2 ndc = (aPosition.xy + kCentreShift - uViewport.xy) / uViewport.zw * 2.0 - 1.0;
        gl_Position = vec4(ndc * w, (2.0 * aPosition.z - 1.0) * w, w);
    } else {
        vec4 eye = uWorldView * vec4(aPosition.xyz, 1.0);
        vec4 c = uProjection * eye;
        gl_Position = vec4(c.x + 2.0 * kCentreShift * c.w / uViewport.z, -c.y + 2.0 * kCentreShift * c.w / uViewport.w,
                       2.0 * c.z - c.w, c.w);
        if (uLighting) {
            vec3 n = uNormalMatrix * aNormal;
            if (uNormalize && dot(n, n) > 0.0) n = normalize(n);
            vec3 ambient = vec3(0.0);
            vec3 lit = vec3(0.0);
            vec3 shine = vec3(0.0);
            for (int i = 0; i < uLightCount; ++i) {
                vec3 l;
                float attenuation = 1.0;
                if (uLightType[i] == 3) {
                    l = -uLightDirection[i];
                } else {
                    vec3 d = uLightPosition[i] - eye.xyz;
                    float dist = length(d);
                    if (dist > uLightAttenuation[i].w) continue;
                    l = dist > 0.0 ? d / dist : vec3(0.0, 0.0, -1.0);
                    float den = uLightAttenuation[i].x + uLightAttenuation[i].y * dist +
                                uLightAttenuation[i].z * dist * dist;
                    attenuation = den > 0.0 ? 1.0 / den : 1.0;
                    if (uLightType[i] == 2) {
                        float rho = dot(-l, uLightDirection[i]);
                        if (rho <= uLightSpot[i].y) {
                            attenuation = 0.0;
                        } else if (rho < uLightSpot[i].x) {
                            attenuation *= pow((rho - uLightSpot[i].y) / (uLightSpot[i].x - uLightSpot[i].y),
                                               uLightSpot[i].z);
                        }
                    }
                }
                float ndotl = max(dot(n, l), 0.0);
                ambient += attenuation * uLightAmbient[i].rgb;
                lit += attenuation * ndotl * uLightDiffuse[i].rgb;
                if (ndotl > 0.0 && uPower > 0.0) {
                    vec3 v = uLocalViewer && dot(eye.xyz, eye.xyz) > 0.0 ? normalize(-eye.xyz) : vec3(0.0, 0.0, -1.0);
                    vec3 h = normalize(v + l);
                    shine += attenuation * pow(max(dot(n, h), 0.0), uPower) * uLightSpecular[i].rgb;
                }
            }
            vec4 md = MaterialColor(0);
            vec4 ma = MaterialColor(1);
            vec4 ms = MaterialColor(2);
            vec4 me = MaterialColor(3);
            diffuse = vec4(clamp(me.rgb + ma.rgb * (uAmbient.rgb + ambient) + md.rgb * lit, 0.0, 1.0),
                           clamp(md.a, 0.0, 1.0));
            specular = vec4(clamp(ms.rgb * shine, 0.0, 1.0), 0.0);
        }
    }
    vDiffuse = diffuse;
    vDiffuseFlat = diffuse;
    vSpecular = specular;
    vSpecularFlat = specular;
}
)";

// This text has no #version line and uses kFlat, kNearest, kTextureBound, kColorStage,
// kAlphaStage, kAddSpecular and kAlphaFunc undeclared, so a prefix defining them must come before
// it. A stage is a triple of operation and two arguments in Direct3D's numbering: an argument's
// low four bits pick the source, 16 inverts it, then 32 spreads its alpha, so 18 means one minus
// the texture. Colour operation 1 ends the chain, while alpha operation 1 keeps the current alpha;
// operations not listed in Op multiply. The alpha test rounds to 0..255 first, making equality
// exact: 0.5 becomes 128.
const char* const kFixedFragmentSource = R"(in vec4 vDiffuse;
flat in vec4 vDiffuseFlat;
in vec4 vSpecular;
flat in vec4 vSpecularFlat;
in vec2 vTexCoord;

uniform sampler2D uTexture0;
uniform sampler2D uTexture1;
uniform vec4 uTextureFactor;
uniform float uAlphaRef;       // 0..255

out vec4 fragColor;

vec4 Arg(int arg, vec4 diffuse, vec4 current, vec4 tex, vec4 specular) {
    int which = arg & 15;
    vec4 v = current;
    if (which == 0) v = diffuse;
    else if (which == 2) v = tex;
    else if (which == 3) v = uTextureFactor;
    else if (which == 4) v = specular;
    if ((arg & 16) != 0) v = vec4(1.0) - v;
    if ((arg & 32) != 0) v = vec4(v.a);
    return v;
}

vec4 Op(int op, vec4 a, vec4 b) {
    if (op == 2) return a;
    if (op == 3) return b;
    if (op == 5) return clamp(2.0 * a * b, 0.0, 1.0);
    if (op == 6) return clamp(4.0 * a * b, 0.0, 1.0);
    if (op == 7) return clamp(a + b, 0.0, 1.0);
    if (op == 8) return clamp(a + b - 0.5, 0.0, 1.0);
    if (op == 10) return clamp(a - b, 0.0, 1.0);
    return a * b;
}

// Point sampling exactly on a texel boundary takes the texel to the right and below, as the platform does;
// a 1/256-texel nudge keeps interpolation error from landing on the texel before.
vec2 Nearest(int s, vec2 uv, ivec2 size) {
    return kNearest[s] ? uv + vec2(1.0 / 256.0) / vec2(size) : uv;
}

vec4 Stage(int s, vec4 current, vec4 diffuse, vec4 tex, vec4 specular) {
    ivec3 c = kColorStage[s];
    ivec3 a = kAlphaStage[s];
    vec3 rgb = Op(c.x, Arg(c.y, diffuse, current, tex, specular), Arg(c.z, diffuse, current, tex, specular)).rgb;
    float alpha = a.x == 1 ? current.a
                           : Op(a.x, Arg(a.y, diffuse, current, tex, specular),
                                Arg(a.z, diffuse, current, tex, specular)).a;
    return vec4(rgb, alpha);
}

void main() {
    vec4 diffuse = kFlat ? vDiffuseFlat : vDiffuse;
    vec4 specular = kFlat ? vSpecularFlat : vSpecular;
    vec4 current = diffuse;
    if (kColorStage[0].x != 1) {
        vec4 tex = kTextureBound[0] ? texture(uTexture0, Nearest(0, vTexCoord, textureSize(uTexture0, 0)))
                                    : vec4(1.0);
        current = Stage(0, current, diffuse, tex, specular);
        if (kColorStage[1].x != 1) {
            tex = kTextureBound[1] ? texture(uTexture1, Nearest(1, vTexCoord, textureSize(uTexture1, 0)))
                                   : vec4(1.0);
            current = Stage(1, current, diffuse, tex, specular);
        }
    }
    if (kAddSpecular) current.rgb = clamp(current.rgb + specular.rgb, 0.0, 1.0);
    if (kAlphaFunc != 0) {
        float a = floor(clamp(current.a, 0.0, 1.0) * 255.0 + 0.5);
        bool pass = true;
        if (kAlphaFunc == 1) pass = false;
        else if (kAlphaFunc == 2) pass = a < uAlphaRef;
        else if (kAlphaFunc == 3) pass = a == uAlphaRef;
        else if (kAlphaFunc == 4) pass = a <= uAlphaRef;
        else if (kAlphaFunc == 5) pass = a > uAlphaRef;
        else if (kAlphaFunc == 6) pass = a != uAlphaRef;
        else if (kAlphaFunc == 7) pass = a >= uAlphaRef;
        if (!pass) discard;
    }
    fragColor = current;
}
)";

namespace {

// The body of both 2D vertex programs, after the constant kPretransformed.
const char* const k2dVertexBody = R"(
const float kCentreShift = 0.5;

layout(location = 0) in vec4 aPosition;
layout(location = 2) in vec4 aDiffuse;
layout(location = 3) in vec2 aTexCoord;

uniform vec4 uViewport;
uniform mat4 uWorldView;
uniform mat4 uProjection;
uniform vec4 uUseDiffuse;
uniform vec4 uFactor;
uniform vec2 uTexCoordShift;

out vec4 vColor;
out vec2 vTexCoord;

void main() {
    if (kPretransformed) {
        float w = aPosition.w != 0.0 ? 1.0 / aPosition.w : 1.0;
        vec2 ndc = (aPosition.xy + kCentreShift - uViewport.xy) / uViewport.zw * 2.0 - 1.0;
        gl_Position = vec4(ndc * w, (2.0 * aPosition.z - 1.0) * w, w);
    } else {
        vec4 c = uProjection * (uWorldView * vec4(aPosition.xyz, 1.0));
        gl_Position = vec4(c.x + 2.0 * kCentreShift * c.w / uViewport.z, -c.y + 2.0 * kCentreShift * c.w / uViewport.w,
                           2.0 * c.z - c.w, c.w);
    }
    vColor = mix(vec4(1.0), aDiffuse, uUseDiffuse) * uFactor;
    vTexCoord = aTexCoord + uTexCoordShift;
}
)";

}  // namespace

// The #version line has to come first, then the constant, then the body that reads it, so the
// order of the pieces matters. With the constant known at compile time the unused side of the
// branch can be dropped. Neither variant lights vertices or reads normals; the colour is worked
// out per component instead, uUseDiffuse choosing between white (0) and the vertex colour (1)
// before uFactor scales it. With uUseDiffuse (1, 1, 1, 0) and uFactor (1, 1, 1, 0.5), the result
// is the vertex's rgb with alpha 0.5.
std::string TwoDVertexSource(bool pretransformed) {
    // A constant of each program, not a uniform: the software renderer runs both sides of a branch on a uniform
    // for every vertex.
    return std::string("#version 330 core\nconst bool kPretransformed = ") + (pretransformed ? "true" : "false") +
           ";\n" + k2dVertexBody;
}

// The body must be a string literal, since it is joined to its neighbours by literal concatenation
// at compile time, and must hold a GLSL expression of type vec4. It can use vColor and vTexCoord,
// which match the outputs of k2dVertexBody, and uTexture0. The newline after #version is required,
// because a GLSL directive ends with its line.
#define HOST_2D_FRAGMENT(body)                                                                                    \
    "#version 330 core\nin vec4 vColor;\nin vec2 vTexCoord;\nuniform sampler2D uTexture0;\nout vec4 fragColor;\n" \
    "void main() { fragColor = " body "; }\n"

// The position in the table is what selects a program, so entries must not be reordered without
// changing whoever indexes it. In order they give the colour alone, texture rgb with the colour's
// alpha, the colour's rgb with both alphas multiplied, both multiplied in full, and the texture
// alone. For a texel (0.5, 0.5, 0.5, 0.2) and colour (1, 1, 1, 0.8), entry 1 yields alpha 0.8, and
// entries 2 and 3 yield 0.16. The last equals entry 3 only while vColor is white. None of them
// discards, so there is no alpha test here.
const char* const k2dFragmentSources[5] = {
    HOST_2D_FRAGMENT("vColor"),
    // Written as a product of whole vectors: Mesa 22's software renderer takes a fast path for
    // vec4(texture.rgb * colour.rgb, colour.a) from a program's second draw on that reads BGRA texels with the
    // wrong channels.
    HOST_2D_FRAGMENT("vec4(texture(uTexture0, vTexCoord).rgb, 1.0) * vColor"),
    HOST_2D_FRAGMENT("vec4(vColor.rgb, texture(uTexture0, vTexCoord).a * vColor.a)"),
    HOST_2D_FRAGMENT("texture(uTexture0, vTexCoord) * vColor"),
    // The texture times white: Mesa's software renderer runs a program that only samples about twice as fast as
    // one that also multiplies.
    HOST_2D_FRAGMENT("texture(uTexture0, vTexCoord)"),
};

#undef HOST_2D_FRAGMENT

const char* const kToonVertexSource = R"(#version 330 core
// Pixel centres on integers: Direct3D's pixel (x, y) is GL's window point (x + 0.5, y + 0.5).
const float kCentreShift = 0.5;

layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 3) in vec2 aTexCoord;

uniform vec4 uVertexConstant[9];
uniform vec4 uViewport;

out vec4 vT0;
out vec4 vT1;
out vec4 vT2;
out vec4 vT3;

void main() {
    vec4 p = vec4(aPosition.xyz, 1.0);
    vec4 c = vec4(dot(p, uVertexConstant[0]), dot(p, uVertexConstant[1]), dot(p, uVertexConstant[2]),
                  dot(p, uVertexConstant[3]));
    vec3 n = vec3(dot(aNormal, uVertexConstant[4].xyz), dot(aNormal, uVertexConstant[5].xyz),
                  dot(aNormal, uVertexConstant[6].xyz));
    float len2 = dot(n, n);
    if (len2 > 0.0) n *= inversesqrt(len2);
    vT0 = vec4(n, 1.0);
    vT1 = uVertexConstant[7];
    vT2 = uVertexConstant[8];
    vT3 = vec4(aTexCoord, 0.0, 1.0);
    gl_Position = vec4(c.x + 2.0 * kCentreShift * c.w / uViewport.z, -c.y + 2.0 * kCentreShift * c.w / uViewport.w,
                       2.0 * c.z - c.w, c.w);
}
)";

// The cube map, looked up by direction so that the interpolated normal's length doesn't matter,
// returns a vector packed into 0..1; 0.5 unpacks to 0 and 1.0 to 1. Its dot products with vT1 and
// vT2, clamped at zero for directions facing away, become the ramp's two coordinates: (0, 0, 1)
// against (0, 0, 0.6) reads the ramp at u = 0.6. uBound is indexed 0 to 2, not by stage number,
// and an unbound texture reads as white. Alpha is written as 1, so the surface's own alpha has no
// effect.
const char* const kToonFragmentSource = R"(#version 330 core
in vec4 vT0;
in vec4 vT1;
in vec4 vT2;
in vec4 vT3;

uniform samplerCube uNormalCube;
uniform sampler2D uRamp;
uniform sampler2D uSurface;
uniform bool uBound[3];  // stages 0, 2 and 3
uniform vec4 uPixelConstant[8];

out vec4 fragColor;

void main() {
    vec4 n = uBound[0] ? texture(uNormalCube, vT0.xyz) : vec4(1.0);
    vec3 expanded = n.xyz * 2.0 - 1.0;
    vec2 r = vec2(clamp(dot(vT1.xyz, expanded), 0.0, 1.0), clamp(dot(vT2.xyz, expanded), 0.0, 1.0));
    vec4 ramp = uBound[1] ? texture(uRamp, r) : vec4(1.0);
    vec4 surface = uBound[2] ? texture(uSurface, vT3.xy) : vec4(1.0);
    fragColor = vec4(uPixelConstant[3].rgb * (uPixelConstant[2].rgb * surface.rgb) * ramp.rgb, 1.0);
}
)";

}  // namespace host
