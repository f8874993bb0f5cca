// Writes the seed corpus of every fuzz target that has no natural files to start from, or only ones too long to
// fuzz quickly: fuzz_seeds <folder> makes <folder>/<target>/<seed> for each. The seeds come from the writers the
// tests use (fonts, models, movies, sounds), the engine's own encoders (pictures) and short texts, so none of them
// is kept as a binary in the tree.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/image/imagecodec.h"
#include "core/render/effectconvert.h"
#include "fuzz/oggpages.h"
#include "proto/p3d.pb.h"
#include "tests/core/model/daetestsupport.h"
#include "tests/core/model/modeltestsupport.h"
#include "tests/core/text/mvecbuilder.h"
#include "tools/common/toolfiles.h"
#include "tools/samplemovie/samplemovie.h"
#include "tools/soundgen/vorbisencode.h"

namespace {

using namespace TS50::testing;

// Set by main before the first seed function runs; left empty, the paths Seed builds would start
// at the root of the file system.
std::string gFolder;
// Set when a write or an encoder fails and never cleared, so a single failure makes main return 1
// even though the remaining seed functions still run.
bool gFailed = false;

// Joins folder, target and name into the path. A failed write is printed and noted in gFailed, not
// returned, so callers go straight on to their next seed. Two seeds of one target need different
// names, or the second would land on the path of the first.
void Seed(const std::string& target, const std::string& name, const std::string& bytes) {
    std::string error;
    if (!toolfiles::WriteFile(gFolder + "/" + target + "/" + name, bytes, &error)) {
        std::fprintf(stderr, "fuzz_seeds: %s\n", error.c_str());
        gFailed = true;
    }
}

// Copies by range and not as a C string, so zero bytes inside encoded data stay in the seed.
std::string Bytes(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Box width, flags and rotation, first and second font size, then the text.
void MarkupSeeds() {
    // The explicit length of 4 matters because two of the prefixes hold a zero byte: taken as a
    // bare literal, the one of "plain" would end after 0x40 and lose three option bytes. The texts
    // mix paired tags with a backslash before an angle bracket, a closing tag that was never
    // opened, tags left open and two-byte UTF-8 characters.
    const std::pair<const char*, std::string> texts[] = {
        {"plain", std::string("\x40\x00\x19\x32", 4) + "aaaa bbbb cc\ndd"},
        {"styles", std::string("\x60\x01\x19\x10", 4) + "<b>bold</b> <i>it</i> <u>under</u>\\<not a tag>"},
        {"fonts", std::string("\x80\x22\x19\x28", 4) +
                      "<font size='40' color='#ff0000'>big</font><font face='fonts/test.mvec'>a</font>Z\xC3\xA9"},
        {"links", std::string("\x70\x40\x19\x19", 4) + "ab <a id='go' color='#00ff00'>link</a> cd<br pad='4'>e"},
        {"align", std::string("\x50\x14\x14\x30", 4) +
                      "<center>mid</center><right>end</right><left>start</left></p>new paragraph"},
        {"outline", std::string("\x60\x08\x20\x10", 4) +
                        "<outline color='#0000ff' size='3' track='2'>edge</outline><cursor>x<tab pos='40'>y"},
        {"soft", std::string("\x18\x00\x19\x19", 4) + "wrapwrap\xC2\xAD"
                                                      "wrapping words-with-hyphens"},
    };
    for (const auto& [name, text] : texts) Seed("text_markup", name, text);
}

// An outline of two contours for the letter c, written as the raw command bytes of the font
// format. Its points stay within 0 to 20 across and -40 to 0 down, the same limits FontSeeds gives
// that glyph.
std::vector<std::uint8_t> CurveGlyphOutline() {
    std::vector<std::uint8_t> out = {7, 255, 0, 0, 7, 0, 0, 255, 1, 3, 1};
    // Writes a command byte and then its coordinates, with no count between them. The number of
    // values therefore has to suit the command: here 4 and 5 take one point (two values) and 6
    // takes two points (four values).
    auto point = [&](std::uint8_t command, std::initializer_list<float> values) {
        out.push_back(command);
        for (float v : values) PutFixed(out, v);
    };
    point(4, {0, 0});
    point(6, {10, -40, 20, 0});
    point(5, {0, 0});
    out.push_back(2);
    out.push_back(2);
    point(4, {5, -10});
    point(5, {15, -10});
    point(5, {10, -20});
    point(5, {5, -10});
    out.push_back(8);
    return out;
}

// Eight option bytes (scales, strokes, italics and modes, rotation, phase, first glyph), then the font, whose
// glyphs go in code order.
void FontSeeds() {
    // Keep these sorted by character code when adding one: space 32, W 87, underscore 95, c 99, g
    // 103. The space has an empty outline, and c is the one glyph with a hand-written outline
    // instead of a box.
    std::vector<TestGlyph> glyphs;
    glyphs.push_back({' ', 0, 0, 0, 0, 20, {}});
    glyphs.push_back(BoxGlyph('W', 0, -80, 20, 0, 20));
    glyphs.push_back(BoxGlyph('_', 0, 2, 16, 6, 20));
    glyphs.push_back({'c', 0, 20, -40, 0, 22, CurveGlyphOutline()});
    glyphs.push_back(BoxGlyph('g', 0, -60, 16, 20, 20));
    const std::string font = Bytes(BuildMvec(glyphs));
    // Each prefix must be exactly eight bytes, since the font follows it directly and a shorter
    // one would push the font's first bytes into the options. The explicit length keeps the zero
    // bytes, which would otherwise end the literal early.
    const std::pair<const char*, std::string> options[] = {
        {"plain", std::string("\x1f\x1f\x00\x00\x00\x00\x00\x00", 8)},
        {"stroked", std::string("\x3f\x3f\x20\x10\x02\x00\x05\x01", 8)},
        {"italic", std::string("\x0f\x1f\x00\x00\x01\x00\x0a\x02", 8)},
        {"turned", std::string("\x3f\x20\x18\x00\x04\x40\x03\x00", 8)},
    };
    for (const auto& [name, prefix] : options) Seed("vec_font", name, prefix + font);
}

// Puts label and text into the XML as they are, without escaping, so a caller writes entities
// itself and a bare ampersand or angle bracket would damage the sheet.
std::string Row(const std::string& label, const std::string& text) {
    return "<Row ss:AutoFitHeight=\"0\"><Cell><Data ss:Type=\"String\">" + label +
           "</Data></Cell><Cell><Data ss:Type=\"String\">" + text + "</Data></Cell></Row>\n";
}

// A first byte even for a plain file, odd for one the target packs.
void StringTableSeeds() {
    // The rows cover numbered placeholders, a doubled percent sign, XML entities, a text that
    // names another row by its label (nested uses greeting) and a percent sign with no partner.
    const std::string rows = Row("a", "first %1% and %2%") + Row("b", "100%% sure") +
                             Row("greeting", "hello &amp; &#233;") + Row("nested", "say %greeting% to %3%") +
                             Row("FLASH_title", "Brassmoor") + Row("flash1_2", "&#x263A; %5%") +
                             Row("broken", "50% off");
    const std::string sheet = "<?xml version=\"1.0\"?>\n<Workbook><Worksheet ss:Name=\"Strings\"><Table>\n" + rows +
                              "</Table></Worksheet></Workbook>\n";
    Seed("string_table", "plain", "\x00" + sheet);
    Seed("string_table", "packed", "\x01" + sheet);
    // Stops inside the second cell, leaving its data, the cell and the row unclosed, so the reader
    // meets the end of input in the middle of a text.
    Seed("string_table", "cut", std::string("\x00", 1) + "<Row><Cell><Data>a</Data></Cell><Cell><Data>open");
}

void ModelSeeds() {
    // The skin gives its three entries weights that each add up to 1: all on bone 0, half on each
    // of bones 0 and 1, all on bone 1.
    TsProtoBuf::P3dFile file;
    *file.add_meshes() = SquareMesh("square");
    *file.add_skins() = LegSkin({{{0, 1.0f}}, {{0, 0.5f}, {1, 0.5f}}, {{1, 1.0f}}});
    TsProtoBuf::Model* man = file.add_models();
    man->set_name("Man");
    LegsSkeleton(*man->mutable_skeleton());
    man->add_mesh_data()->set_mesh("leg");
    TsProtoBuf::Model_MeshData* hat = man->add_mesh_data();
    hat->set_mesh("square");
    // The hat hangs on one bone as a whole, unlike the leg, which names none. The name is also the
    // one the animation channel uses, so the hat's bone is the one that moves.
    hat->set_bone("Knee");
    TsProtoBuf::SkeletalAnimation* bend = file.add_animations();
    bend->set_name("bend");
    bend->set_duration(2.0f);
    TsProtoBuf::SkeletalAnimation_AnimationChannel* channel = bend->add_channels();
    channel->set_bone("Knee");
    // Each pass adds one rotation, one translation and one scale, which keeps the three key lists
    // the same length (two). The rotation is a quaternion about z, built from half the angle: 0.7
    // radians gives roughly (0, 0, 0.343, 0.939). Translation and scale stay constant, so only the
    // turn changes.
    for (float angle : {0.0f, 0.7f}) {
        TS50::Vec4ToProto(TS50::TVec4(0, 0, std::sin(angle / 2), std::cos(angle / 2)),
                          *channel->add_rotations()->mutable_value());
        TS50::Vec3ToProto(TS50::TVec3(0, 2, 0), *channel->add_translations());
        TS50::Vec3ToProto(TS50::TVec3(1, 1, 1), *channel->add_scales());
    }
    TsProtoBuf::Camera* camera = file.add_cameras();
    camera->set_name("view");
    Seed("p3d_file", "man", file.SerializeAsString());
}

void ColladaSeeds() {
    // Hip holds Knee, which makes a chain of two joints, one placed by a matrix and the other by a
    // translate element. Crate uses rotate and scale and carries the skin, whose skeleton search
    // starts at Hip.
    const std::string scene =
        "<library_visual_scenes><visual_scene id='Scene'><node id='Hip' sid='hip' type='JOINT'><matrix>1 0 0 0 0 1 0 "
        "0 0 0 1 0 0 0 0 1</matrix><node id='Knee' sid='knee' type='JOINT'><translate>0 2 0</translate></node></node>"
        "<node id='Crate'><rotate>0 0 1 45</rotate><scale>1 2 1</scale><instance_controller url='#skin'><skeleton>"
        "#Hip</skeleton><bind_material><technique_common><instance_material symbol='skinmat' target='#wood-mat'/>"
        "</technique_common></bind_material></instance_controller></node></visual_scene></"
        "library_visual_scenes><scene><instance_visual_scene url='#Scene'/>"
        "</scene>";
    // The picture is reached through a chain of names, and a break in it loses the texture:
    // material wood-mat, effect wood-fx, texture w, sampler w, surface s, image wood, file
    // wood.png.
    const std::string materials =
        "<library_images><image id='wood'><init_from>wood.png</init_from></image></library_images><library_effects>"
        "<effect id='wood-fx'><profile_COMMON><newparam sid='s'><surface type='2D'><init_from>wood</init_from>"
        "</surface></newparam><newparam sid='w'><sampler2D><source>s</source></sampler2D></newparam><technique "
        "sid='t'><phong><diffuse><texture texture='w' texcoord='UV'/></diffuse><shininess><float>20</float>"
        "</shininess></phong></technique></profile_COMMON></effect></library_effects><library_materials><material "
        "id='wood-mat'><instance_effect url='#wood-fx'/></material></library_materials>";
    SkinRecipe recipe;
    // These match the sid values of the joint nodes in the scene, not their capitalised ids, so a
    // renamed joint has to change in both places.
    recipe.names = {"hip", "knee"};
    const std::string animation =
        "<library_animations>" +
        MatrixAnimation("knee-anim", "Knee/transform", {0.0f, 0.5f, 1.0f}, {TurnZ(0), TurnZ(45), TurnZ(90)}) +
        "</library_animations>";
    Seed("collada_file", "skinned",
         "<COLLADA>" + SkinnedGeometry() + SkinController(recipe) + materials + animation + scene + "</COLLADA>");
    // The same geometry placed directly by a node, with no skin, material or animation, so a
    // mutation works on a much shorter file.
    Seed("collada_file", "geometry",
         "<COLLADA>" + SkinnedGeometry() +
             "<library_visual_scenes><visual_scene id='S'><node id='N'><instance_geometry url='#g'/></node>"
             "</visual_scene></library_visual_scenes><scene><instance_visual_scene url='#S'/></scene></COLLADA>");
}

void MovieSeeds() {
    samplemovie::Options small;
    small.pictureWidth = 32;
    small.pictureHeight = 16;
    small.frames = 3;
    small.moving = true;
    samplemovie::Options offset = small;
    // Every variant starts as a copy of small and so keeps its three moving frames unless it says
    // otherwise. Theora codes frames in multiples of 16, so a 24 by 12 picture is smaller than its
    // coded frame and the offsets have room to move it.
    offset.pictureWidth = 24;
    offset.pictureHeight = 12;
    offset.offsetX = 4;
    offset.offsetY = 2;
    offset.pixelFormat = 444;
    samplemovie::Options wide = small;
    wide.pixelFormat = 422;
    // PacketsFromOgg numbers streams by first appearance, so the order here decides which stream's
    // records carry kPacketSecondStream.
    wide.otherStreamFirst = true;
    wide.fpsNumerator = 30000;
    wide.fpsDenominator = 1001;
    samplemovie::Options damaged = small;
    damaged.damagedFrame = 1;
    const std::pair<const char*, samplemovie::Options> movies[] = {
        {"small", small}, {"offset444", offset}, {"other422", wide}, {"damaged", damaged}};
    for (const auto& [name, options] : movies) {
        const std::string movie = samplemovie::Make(options);
        // An empty result would make an empty seed, so it counts as a failure; the other movies
        // are still written.
        if (movie.empty()) {
            std::fprintf(stderr, "fuzz_seeds: the encoder refused movie %s\n", name);
            gFailed = true;
            continue;
        }
        // Stored as packet records, not as pages. A record's length field has two bytes, so a
        // packet of 65536 bytes or more would not fit; keep the pictures small.
        Seed("theora_stream", name, TS50::PacketsFromOgg(movie));
    }
}

// Short sounds at low rates: the setup header is most of a file, so a run opens and decodes a few kilobytes where
// the game's sounds would take the fuzzer's time in long decodes of what a few blocks already show. Chains of two
// links, one keeping the format and one changing it, reach the link handling.
void SoundSeeds() {
    using soundgen::EncodeVorbis;
    using soundgen::Sine;
    const std::vector<std::uint8_t> mono = EncodeVorbis(Sine(0.1, 1, 8000, 440.0, 0.5), 1, 8000, -0.1f, 1);
    const std::vector<std::uint8_t> monoNext = EncodeVorbis(Sine(0.05, 1, 8000, 660.0, 0.5), 1, 8000, -0.1f, 2);
    const std::vector<std::uint8_t> stereo = EncodeVorbis(Sine(0.05, 2, 11025, 330.0, 0.5), 2, 11025, -0.1f, 3);
    // Checked before anything is written, so one refused sound means no ogg_source seeds at all,
    // not a partial set.
    if (mono.empty() || monoNext.empty() || stereo.empty()) {
        std::fprintf(stderr, "fuzz_seeds: the Vorbis encoder refused a sound\n");
        gFailed = true;
        return;
    }
    Seed("ogg_source", "mono", Bytes(mono));
    Seed("ogg_source", "stereo", Bytes(stereo));
    // Two complete Ogg files back to back form a chained stream. Here both links are mono at 8000
    // Hz.
    Seed("ogg_source", "chain", Bytes(mono) + Bytes(monoNext));
    // The second link goes from one channel at 8000 Hz to two at 11025 Hz, so whatever a reader
    // set up for the first no longer fits.
    Seed("ogg_source", "chain-changing-format", Bytes(mono) + Bytes(stereo));
}

void PictureSeeds() {
    const std::uint32_t width = 5, height = 3;
    // Four bytes a pixel: a row is 5 * 4 = 20 bytes, which is also the stride passed to the
    // encoders, and the whole picture is 60.
    std::vector<std::uint8_t> pixels(width * height * 4, 0x80);
    TS50::TMemoryImageSink png, jpeg;
    // A failed PNG skips the JPEG, and either failure also skips the hand-written JPEG 2000
    // headers below, as the function returns.
    if (!TS50::EncodePng(png, "seed.png", width, height, width * 4, pixels.data()) ||
        !TS50::EncodeJpeg(jpeg, "seed.jpg", 0.8f, width, height, width * 4, pixels.data())) {
        std::fprintf(stderr, "fuzz_seeds: the picture encoders failed\n");
        gFailed = true;
        return;
    }
    Seed("image_size", "png", Bytes(png.Bytes()));
    Seed("image_size", "jpeg", Bytes(jpeg.Bytes()));
    // A bare code stream's SIZ segment, and a box file with its header box: sizes 7 x 9 and 640 x 480.
    Seed("image_size", "j2k",
         std::string("\xFF\x4F\xFF\x51\x00\x29\x00\x00\x00\x00\x00\x09\x00\x00\x00\x0B\x00\x00\x00\x02\x00\x00\x00\x02",
                     24));
    const std::string signature("\x00\x00\x00\x0CjP  \r\n\x87\n", 12);
    // The box length 0x14 counts all 20 bytes, its own header included. The literal is split after
    // it because f is a hex digit: joined, the escape would swallow the first letter of ftyp.
    const std::string ftyp(
        "\x00\x00\x00\x14"
        "ftypjp2 \x00\x00\x00\x00jp2 ",
        20);
    // The inner ihdr box stores height before width: 0x1E0 is 480 and 0x280 is 640. Its length
    // 0x16 is 22, the 8-byte box header and 14 bytes of fields.
    const std::string header(
        "\x00\x00\x00\x2Djp2h\x00\x00\x00\x16ihdr\x00\x00\x01\xE0\x00\x00\x02\x80\x00\x03\x07\x07"
        "\x00\x00",
        30);
    // The order is fixed by the format: signature box first, file type box right after it, then
    // the header.
    Seed("image_size", "jp2", signature + ftyp + header);
}

// Loader groups in the target's codes: a mask, "{", "}", an atlas group with its name, SetFlags; a text is its
// length and its bytes.
void LoaderSeeds() {
    // The target takes the length byte modulo 24, so a text must stay below 24 bytes; at 24 it
    // would be read as empty and its bytes taken as codes.
    const auto text = [](const std::string& value) { return std::string(1, static_cast<char>(value.size())) + value; };
    const auto mask = [&](const std::string& value) { return std::string(1, '\0') + text(value); };
    const auto atlas = [&](const std::string& name) { return "\3" + text(name); };
    const auto flags = [&](const std::string& prefix, const std::string& options) {
        return "\4" + text(prefix) + text(options);
    };
    // An atlas group also needs a close, since its code opens a brace just as this one does.
    const std::string open = "\1", close = "\2";
    const std::pair<const char*, std::string> groups[] = {
        {"flags", flags("pictures/", "alpha") + flags("pictures/sub/", "nomip") + mask("pictures/*")},
        {"atlas",
         atlas("ui") + mask("pictures/a.xml") + atlas("") + mask("pictures/sub/*") + close + close + mask("levels/*")},
        {"exclude", open + mask("levels/*") + open + mask("-levels/10/*") + close + close + mask("*")},
    };
    for (const auto& [name, bytes] : groups) Seed("loader_script", name, bytes);
}

// Pattern calls in the target's layout: the mode (function, plain, replacer, a count given), the count when given,
// the start, then subject, pattern and replacement, each its length and its bytes.
void PatternSeeds() {
    // The target reduces the lengths modulo 49, 25 and 13 for subject, pattern and replacement. A
    // longer text would wrap, and its leftover bytes would be read as the next piece.
    const auto text = [](const std::string& value) { return std::string(1, static_cast<char>(value.size())) + value; };
    const auto call = [&](int mode, int start, const std::string& subject, const std::string& pattern,
                          const std::string& replacement) {
        std::string bytes(1, static_cast<char>(mode));
        // The target reads this byte as 3 % 8 - 1 = 2, a limit of two replacements. It must come
        // before the start and only when bit 0x80 is set, or the later fields shift by one.
        if (mode & 0x80) bytes += '\3';
        bytes += static_cast<char>(start);
        return bytes + text(subject) + text(pattern) + text(replacement);
    };
    // The low two bits of the mode pick find, match, gmatch or gsub, and 4 asks for a plain find.
    // Bits from 3 up pick the replacer: 3 | (1 << 3) is 11, and 11 >> 3 gives 1, the function
    // upper; 3 | (4 << 3) is 35, which gives 4, the table lookup.
    const std::pair<const char*, std::string> calls[] = {
        {"find", call(0, 1, "hello world", "o w", "")},
        {"findplain", call(4, 1, "a.b.c", ".", "")},
        {"match", call(1, 1, " key = value ", "(%w+)%s*=%s*(%w+)", "")},
        {"balance", call(1, 1, "f(a(b)c)d", "%b()", "")},
        {"frontier", call(2, 1, "THE (quick) fox", "%f[%a]%a+", "")},
        {"gmatch", call(2, 1, "one two  three", "%g+", "")},
        {"position", call(1, -3, "abcabc", "()b()", "")},
        {"backreference", call(1, 1, "say \"hi\" now", "([\"'])(.-)%1", "")},
        {"gsub", call(3, 1, "hello world", "(o)", "[%1%0]")},
        {"gsubcount", call(0x83, 1, "aaaa", "a", "b")},
        {"gsubfunction", call(3 | (1 << 3), 1, "abc def", "%a+", "")},
        {"gsubtable", call(3 | (4 << 3), 1, "x=1, y=2", "(%w+)=", "")},
        {"anchored", call(3, 1, "  trim  ", "^%s*(.-)%s*$", "%1")},
        {"classes", call(0, 1, "A1_b\t\1~", "[%u%d%p%c%x%l%s%z]+", "")},
    };
    for (const auto& [name, bytes] : calls) Seed("lua_pattern", name, bytes);
}

}  // namespace

// Returns 2 for a wrong argument count, before anything is written, 1 when some seed could not be
// made or saved, and 0 otherwise. The seed functions share only the folder and the failure flag,
// so their order does not matter.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    gFolder = argv[1];
    MarkupSeeds();
    FontSeeds();
    StringTableSeeds();
    ModelSeeds();
    ColladaSeeds();
    MovieSeeds();
    SoundSeeds();
    PictureSeeds();
    LoaderSeeds();
    PatternSeeds();
    return gFailed ? 1 : 0;
}
