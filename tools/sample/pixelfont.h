#pragma once

#include <cstdint>
#include <string>

// The generator's own small pixel font for labels: capitals, digits and a few signs, 5 x 7 pixels each on a
// 6-pixel advance. Lower-case letters are drawn as capitals; a character the font lacks is drawn as a box.
namespace sample::pixelfont {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kAdvance = 6;

// Whether the font has a glyph of its own for the character (lower-case letters drawn as capitals included).
bool Draws(char c);

// Row bits of the character's glyph, top row first, bit 4 the leftmost pixel.
const std::uint8_t* Glyph(char c);

// The width in pixels of a text at a scale (no trailing gap).
inline int TextWidth(const std::string& text, int scale) {
    return text.empty() ? 0 : (static_cast<int>(text.size()) * kAdvance - 1) * scale;
}

}  // namespace sample::pixelfont
