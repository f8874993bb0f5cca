/*
 * Builds two short marker streams for the toon shaders and recognises them again when a stream is
 * handed in. Both public checks go through Identify and write the program only on a full match,
 * leaving it untouched otherwise.
 */
#include "host/d3d9/toonprograms.h"

namespace host {
namespace {

// Stream layout: version token, a two-word comment token holding our marker and the program number, end token.
constexpr std::uint32_t kMarker = 0x50545348u;  // "HSTP"
// The high half, 2, counts the words that follow: the marker and the program number.
constexpr std::uint32_t kComment = 0x0002FFFEu;
constexpr std::uint32_t kEnd = 0x0000FFFFu;
constexpr std::uint32_t kToonVertexNumber = 1;
constexpr std::uint32_t kToonPixelNumber = 2;

// Comparison stops at the first difference, so a shorter stream is not read beyond its own
// mismatching token.
bool Identify(const std::uint32_t* tokens, std::uint32_t version, std::uint32_t number) {
    return tokens != nullptr && tokens[0] == version && tokens[1] == kComment && tokens[2] == kMarker &&
           tokens[3] == number && tokens[4] == kEnd;
}

}  // namespace

const std::uint32_t kToonVertexShaderTokens[] = {D3DVS_VERSION(1, 1), kComment, kMarker, kToonVertexNumber, kEnd};
const std::uint32_t kToonPixelShaderTokens[] = {D3DPS_VERSION(1, 4), kComment, kMarker, kToonPixelNumber, kEnd};

bool IdentifyVertexProgram(const std::uint32_t* tokens, ShaderProgram* program) {
    if (!Identify(tokens, D3DVS_VERSION(1, 1), kToonVertexNumber)) return false;
    *program = ShaderProgram::kToonVertex;
    return true;
}

bool IdentifyPixelProgram(const std::uint32_t* tokens, ShaderProgram* program) {
    if (!Identify(tokens, D3DPS_VERSION(1, 4), kToonPixelNumber)) return false;
    *program = ShaderProgram::kToonPixel;
    return true;
}

}  // namespace host
