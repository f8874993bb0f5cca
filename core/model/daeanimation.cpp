/*
 * Turns Collada animation libraries into skeletal animations, and reads the matrices they are made
 * of. For each channel that moves a whole bone, the sampler leads to a source of key times and a
 * source of key matrices, and each matrix is split into translation, scale and rotation. The
 * channels of one library end up in one animation, as long as its latest key. Translations are
 * multiplied by the unit scale while matrices are read, so the code that splits them works on
 * scaled values.
 */
#include <tinyxml.h>

#include <cstring>

#include "core/base/debuglog.h"
#include "core/file/xmlcheck.h"
#include "core/model/daereader.h"
#include "core/model/daexml.h"
#include "core/model/quat.h"

namespace TS50 {

namespace {

constexpr std::int32_t kMatrixValues = 16;

const TiXmlElement* AnimationSampler(const TiXmlElement& animation, const TString& id) {
    for (const TiXmlElement* sampler = animation.FirstChildElement("sampler"); sampler;
         sampler = sampler->NextSiblingElement("sampler"))
        if (XmlAttribute(*sampler, "id") == id) return sampler;
    return nullptr;
}

// The bone a channel target animates as a whole ("Hip/transform", "Hip/matrix"); empty for any other target.
TString TargetBone(const TString& target) {
    // "Hip/matrix" has the slash at 3 and gives "Hip". "Hip/transform(0)(3)" addresses a single
    // matrix cell, which the '(' after the slash gives away, so it gives no bone.
    std::int32_t at = target.Find("/transform");
    if (at < 0) at = target.Find("/matrix");
    if (at < 0 || target.FindChar('(', TStringFlags(), at) >= 0) return TString("");
    return target.Substring(0, at);
}

}  // namespace

bool TColladaReader::ReadAnimations() {
    bool ok = true;
    for (const TiXmlElement* library = mRoot.FirstChildElement("library_animations"); library;
         library = library->NextSiblingElement("library_animations")) {
        // Both are shared by the library's animation elements: ReadAnimation appends to the
        // channels and raises the duration.
        std::vector<TAnimationChannel> channels;
        float duration = 0.0f;
        for (const TiXmlElement* animation = library->FirstChildElement("animation"); animation;
             animation = animation->NextSiblingElement("animation"))
            ok = ReadAnimation(*animation, channels, duration) && ok;
        if (!channels.empty())
            mAnimations.PushBack(std::make_shared<TSkeletalAnimation>("animation", std::move(channels), duration));
    }
    return ok;
}

bool TColladaReader::ReadAnimation(const TiXmlElement& animation, std::vector<TAnimationChannel>& channels,
                                   float& duration) {
    bool ok = true;
    // Sources are read before the channels, whose sampler inputs are resolved to them. The call
    // stands left of ok, so a bad source does not keep the later ones from being read.
    for (const TiXmlElement* source = animation.FirstChildElement("source"); source;
         source = source->NextSiblingElement("source"))
        ok = ReadSource(*source) && ok;

    for (const TiXmlElement* channel = animation.FirstChildElement("channel"); channel;
         channel = channel->NextSiblingElement("channel")) {
        const TString samplerId = ColladaReferenceId(channel->Attribute("source"));
        const TString bone = TargetBone(XmlAttribute(*channel, "target"));
        const TiXmlElement* sampler = bone.IsEmpty() ? nullptr : AnimationSampler(animation, samplerId);
        // A target that is no whole bone, or a sampler the animation does not hold, skips the
        // channel without a message and without failing the load.
        if (!sampler) continue;
        const TDaeSource<float>* times = nullptr;
        const TDaeSource<float>* values = nullptr;
        for (const TiXmlElement* input = sampler->FirstChildElement("input"); input;
             input = input->NextSiblingElement("input")) {
            const TString semantic = XmlAttribute(*input, "semantic");
            if (semantic == "INPUT") times = FindFloatSource(*input);
            if (semantic == "OUTPUT") values = FindFloatSource(*input);
        }
        if (!times || !values) continue;

        // Keys are only those the file really holds: never more times than its array has, nor more keys than
        // matrices.
        const std::int32_t keys = ReadableElements(*times);
        const std::vector<TMat4> matrices = ReadMatrices(*values);
        // Spare matrices do no harm, but each key time needs one: 30 times with 29 matrices drop
        // the channel, while 29 times with 30 matrices use the first 29.
        if (keys == 0 || static_cast<std::int32_t>(matrices.size()) < keys) {
            DebugOut(TString::Printf(
                "Collada File %s: sampler %s has %d key times but %d key matrices; the channel of %s is left out",
                mBaseName.CStr(), samplerId.CStr(), keys, static_cast<int>(matrices.size()), bone.CStr()));
            continue;
        }
        // Only the last key time is looked at, so this counts on the times being in ascending
        // order.
        duration = std::max(duration, GetSourceValue(*times, keys - 1, 0));

        TAnimationChannel keyed;
        keyed.bone = bone;
        keyed.rotations.reserve(static_cast<std::size_t>(keys));
        keyed.translations.reserve(static_cast<std::size_t>(keys));
        keyed.scales.reserve(static_cast<std::size_t>(keys));
        for (std::int32_t k = 0; k < keys; ++k) {
            TMat4 m = matrices[static_cast<std::size_t>(k)];
            // The order matters: the translation is taken from the last column, then those cells
            // are cleared so that they do not count in the row lengths, and the lengths are kept
            // before the rows are normalized for the quaternion. A first row of (2, 0, 0, 5) gives
            // translation x 5, scale x 2 and the row (1, 0, 0, 0).
            keyed.translations.emplace_back(m.m[0][3], m.m[1][3], m.m[2][3]);
            for (int row = 0; row < 3; ++row) m.m[row][3] = 0.0f;
            keyed.scales.emplace_back(m.m[0].Length(), m.m[1].Length(), m.m[2].Length());
            for (int row = 0; row < 3; ++row) m.m[row].Normalize();
            TVec4 rotation = MatrixToQuat(m);
            rotation.Normalize();
            keyed.rotations.push_back(rotation);
        }
        channels.push_back(std::move(keyed));
    }
    return ok;
}

std::vector<TMat4> TColladaReader::ReadMatrices(const TDaeSource<float>& values) const {
    std::vector<TMat4> matrices;
    // A source with fewer than 16 components per element cannot give a matrix. The empty result
    // makes ReadAnimation leave the channel out.
    if (static_cast<std::int32_t>(values.components.size()) < kMatrixValues) return matrices;
    const std::int32_t count = ReadableElements(values);
    matrices.resize(static_cast<std::size_t>(count));
    for (std::int32_t e = 0; e < count; ++e) {
        TMat4& m = matrices[static_cast<std::size_t>(e)];
        // The components are in row order: component 7 is row 1, column 3, the y translation.
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column) m.m[row][column] = GetSourceValue(values, e, row * 4 + column);
        // Only the translation is a length. With a unit scale of 0.01 an x of 250 becomes 2.5,
        // while the rotation and scale cells stay as they are.
        for (int row = 0; row < 3; ++row) m.m[row][3] *= mUnitScale;
    }
    return matrices;
}

TMat4 TColladaReader::ReadMatrixText(const TiXmlElement* element, const char* what, const TString& id) const {
    TMat4 m;
    if (!element) return m;
    // One number more than needed is asked for, so that a text with too many numbers can be told
    // from one with exactly 16. Both too few and too many give the default matrix.
    const std::vector<float> values = DaeParseFloats(DaeText(*element), kMatrixValues + 1);
    if (values.size() != kMatrixValues) {
        DebugOut(TString::Printf("Collada File %s: the %s of %s holds %s%d numbers, not 16; the identity stands for it",
                                 mBaseName.CStr(), what, id.CStr(), values.size() > kMatrixValues ? "more than " : "",
                                 static_cast<int>(std::min<std::size_t>(values.size(), kMatrixValues))));
        return m;
    }
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            m.m[row][column] = values[static_cast<std::size_t>(row * 4 + column)];
    for (int row = 0; row < 3; ++row) m.m[row][3] *= mUnitScale;
    return m;
}

}  // namespace TS50
