/*
 * Provides small float vectors of two, three and four components with their arithmetic. The
 * compound operators and Normalize change a vector in place, while the free functions leave their
 * arguments alone and return a new value. Length and Normalize build on LengthSquared, and indexed
 * access goes through a constant table of member pointers in each type. Divisors and indices are
 * not checked, so callers must keep them valid.
 */
#pragma once

#include <cmath>

namespace TS50 {

// Declared ahead because each narrowing constructor takes the next larger type, which is still
// incomplete at that point.
struct TVec3;
struct TVec4;

// 2D float point or vector. A plain value: no heap memory, nothing virtual.
struct TVec2 {
    float x, y;

    TVec2() : x(0.0f), y(0.0f) {}
    TVec2(float x_, float y_) : x(x_), y(y_) {}
    // Explicit, so that z is never dropped by a silent conversion.
    explicit TVec2(const TVec3& v);

    // The index must be 0 or 1. Going through member pointers avoids treating separate fields as
    // an array.
    float& operator[](int i) { return this->*kMembers[i]; }
    float operator[](int i) const { return this->*kMembers[i]; }

    TVec2& operator+=(const TVec2& v) {
        x += v.x;
        y += v.y;
        return *this;
    }
    TVec2& operator-=(const TVec2& v) {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    // The factor is passed by value, so v *= v.x scales both components by the old x.
    TVec2& operator*=(float f) {
        x *= f;
        y *= f;
        return *this;
    }
    TVec2& operator/=(float f) {
        x /= f;
        y /= f;
        return *this;
    }
    TVec2 operator-() const { return TVec2(-x, -y); }

    float LengthSquared() const { return x * x + y * y; }
    float Length() const { return std::sqrt(LengthSquared()); }
    // Scales to unit length; a zero vector stays zero.
    void Normalize() {
        // The length is taken once, before any component changes. (3, 4) has length 5 and becomes
        // (0.6, 0.8). The test prevents a division by zero; a vector so small that its squares
        // underflow to zero also stays as it is.
        const float len = Length();
        if (len != 0.0f) *this /= len;
    }

private:
    // The order defines what an index means: 0 is x, 1 is y. Being static, the table adds nothing
    // to the size of a vector.
    static constexpr float TVec2::*kMembers[2] = {&TVec2::x, &TVec2::y};
};

// 3D float point or vector.
struct TVec3 {
    float x, y, z;

    TVec3() : x(0.0f), y(0.0f), z(0.0f) {}
    TVec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    TVec3(const TVec2& v, float z_) : x(v.x), y(v.y), z(z_) {}
    // Drops w without dividing by it, so a caller that needs a perspective divide must do it
    // first.
    explicit TVec3(const TVec4& v);

    float& operator[](int i) { return this->*kMembers[i]; }
    float operator[](int i) const { return this->*kMembers[i]; }

    TVec3& operator+=(const TVec3& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    TVec3& operator-=(const TVec3& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    TVec3& operator*=(float f) {
        x *= f;
        y *= f;
        z *= f;
        return *this;
    }
    TVec3& operator/=(float f) {
        x /= f;
        y /= f;
        z /= f;
        return *this;
    }
    TVec3 operator-() const { return TVec3(-x, -y, -z); }

    // Needs no square root. To test a length against 5, compare this with 25.
    float LengthSquared() const { return x * x + y * y + z * z; }
    float Length() const { return std::sqrt(LengthSquared()); }
    // Scales to unit length; a zero vector stays zero.
    void Normalize() {
        const float len = Length();
        if (len != 0.0f) *this /= len;
    }

private:
    static constexpr float TVec3::*kMembers[3] = {&TVec3::x, &TVec3::y, &TVec3::z};
};

// 4-component float vector; also one row of a TMat4.
struct TVec4 {
    float x, y, z, w;

    // w starts at 0 here, not 1; code that needs another w must pass it.
    TVec4() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
    TVec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    TVec4(const TVec3& v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}

    float& operator[](int i) { return this->*kMembers[i]; }
    float operator[](int i) const { return this->*kMembers[i]; }

    TVec4& operator+=(const TVec4& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        w += v.w;
        return *this;
    }
    TVec4& operator*=(float f) {
        x *= f;
        y *= f;
        z *= f;
        w *= f;
        return *this;
    }
    TVec4& operator/=(float f) {
        x /= f;
        y /= f;
        z /= f;
        w /= f;
        return *this;
    }
    TVec4 operator-() const { return TVec4(-x, -y, -z, -w); }

    // w counts like the other components, so Normalize scales it too: (0, 0, 3, 4) becomes (0, 0,
    // 0.6, 0.8).
    float LengthSquared() const { return x * x + y * y + z * z + w * w; }
    float Length() const { return std::sqrt(LengthSquared()); }
    // Scales to unit length; a zero vector stays zero.
    void Normalize() {
        const float len = Length();
        if (len != 0.0f) *this /= len;
    }

private:
    static constexpr float TVec4::*kMembers[4] = {&TVec4::x, &TVec4::y, &TVec4::z, &TVec4::w};
};

// These bodies read fields of the larger type, so they must come after its full definition.
inline TVec2::TVec2(const TVec3& v) : x(v.x), y(v.y) {}
inline TVec3::TVec3(const TVec4& v) : x(v.x), y(v.y), z(v.z) {}

inline TVec2 Vec2Add(const TVec2& a, const TVec2& b) { return TVec2(a.x + b.x, a.y + b.y); }
inline TVec2 Vec2Sub(const TVec2& a, const TVec2& b) { return TVec2(a.x - b.x, a.y - b.y); }
inline TVec2 Vec2Scale(const TVec2& v, float f) { return TVec2(v.x * f, v.y * f); }
inline TVec2 Vec2Divide(const TVec2& v, float f) { return TVec2(v.x / f, v.y / f); }
inline float Vec2Dot(const TVec2& a, const TVec2& b) { return a.x * b.x + a.y * b.y; }

inline TVec3 Vec3Add(const TVec3& a, const TVec3& b) { return TVec3(a.x + b.x, a.y + b.y, a.z + b.z); }
inline TVec3 Vec3Sub(const TVec3& a, const TVec3& b) { return TVec3(a.x - b.x, a.y - b.y, a.z - b.z); }
inline TVec3 Vec3Scale(const TVec3& v, float f) { return TVec3(v.x * f, v.y * f, v.z * f); }
// Gives the same values as Vec3Scale, with the arguments in the other order.
inline TVec3 Vec3ScaleBy(float f, const TVec3& v) { return TVec3(f * v.x, f * v.y, f * v.z); }
// Exact comparison of all three components.
inline bool Vec3Equal(const TVec3& a, const TVec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
// As the negation of Vec3Equal, this is true whenever a component is NaN, even for a vector
// compared with itself. 0.0 and -0.0 count as equal.
inline bool Vec3NotEqual(const TVec3& a, const TVec3& b) { return !Vec3Equal(a, b); }
inline float Vec3Dot(const TVec3& a, const TVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The order of the arguments matters: x cross y gives (0, 0, 1), and swapping them negates the
// result. Parallel vectors or a zero vector give zero, up to rounding. Vec4Cross relies on this
// sign.
inline TVec3 Vec3Cross(const TVec3& a, const TVec3& b) {
    return TVec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

inline TVec4 Vec4Add(const TVec4& a, const TVec4& b) { return TVec4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
inline TVec4 Vec4Scale(const TVec4& v, float f) { return TVec4(v.x * f, v.y * f, v.z * f, v.w * f); }
inline TVec4 Vec4ScaleBy(float f, const TVec4& v) { return TVec4(f * v.x, f * v.y, f * v.z, f * v.w); }
inline TVec4 Vec4Divide(const TVec4& v, float f) { return TVec4(v.x / f, v.y / f, v.z / f, v.w / f); }
inline float Vec4Dot(const TVec4& a, const TVec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
// The four-dimensional cross product: a vector orthogonal to a, b and c, whose dot product with a fourth
// vector d is the determinant of the rows d, a, b, c.
TVec4 Vec4Cross(const TVec4& a, const TVec4& b, const TVec4& c);

}  // namespace TS50
