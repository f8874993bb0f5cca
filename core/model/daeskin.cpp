/*
 * Builds skin meshes from Collada controllers when a scene first asks for them, and keeps the
 * resulting parts by controller id. A request finds the controller, takes the parts of the
 * geometry it skins, gathers the joint and weight arrays, and makes one skin mesh for each of
 * those parts. The document gives weights per geometry position while the mesh needs a record per
 * vertex, so the vertex origins recorded for the base mesh link the two. Data that does not fit is
 * logged and refused before a mesh is constructed.
 */
#include <tinyxml.h>

#include <algorithm>
#include <cstdint>

#include "core/base/debuglog.h"
#include "core/file/xmlcheck.h"
#include "core/model/daereader.h"
#include "core/model/daexml.h"
#include "core/model/skinmesh.h"

namespace TS50 {

namespace {

// One joint's pull on a position, held only while that position's influences are sorted and cut.
struct TInfluence {
    float weight;
    std::uint16_t joint;  // -1 reads as 0xFFFF: no joint
};

// Largest weight first; equal weights by the larger joint, as unsigned, first.
bool HeavierInfluence(const TInfluence& a, const TInfluence& b) {
    // std::sort does not preserve the order of equal elements, so the joint decides ties. This
    // fixes which influences survive the cut when weights are equal.
    if (a.weight != b.weight) return a.weight > b.weight;
    return a.joint > b.joint;
}

const TiXmlElement* FindController(const TiXmlElement& root, const TString& id) {
    for (const TiXmlElement* library = root.FirstChildElement("library_controllers"); library;
         library = library->NextSiblingElement("library_controllers"))
        for (const TiXmlElement* controller = library->FirstChildElement("controller"); controller;
             controller = controller->NextSiblingElement("controller"))
            if (XmlAttribute(*controller, "id") == id) return controller;
    return nullptr;
}

}  // namespace

// Appends the controller's parts to the list, reading the controller on the first request. One
// that produced no part has no entry and is therefore read again each time it is asked for.
bool TColladaReader::GetControllerParts(const TString& id, const TString& root, TDaeScenePartList& parts) {
    auto found = mControllerParts.find(id);
    if (found == mControllerParts.end()) {
        const TiXmlElement* controller = FindController(mRoot, id);
        if (!controller) {
            DebugOut(TString::Printf("Collada File %s: no controller has the id %s", mBaseName.CStr(), id.CStr()));
            return false;
        }
        const bool read = ReadController(*controller);
        found = mControllerParts.find(id);
        // The lookup, not the read result, decides whether there is something to append: a read
        // can fail for one part and still have stored another, or succeed without making a mesh.
        if (found == mControllerParts.end()) return read;
    }
    // Each part is taken by value because the stored ones must stay free of a root; another scene
    // may instance the same controller under a different skeleton.
    for (TDaeScenePart part : found->second) {
        part.skeletonRoot = root;
        parts.push_back(std::move(part));
    }
    return true;
}

// Makes a skin mesh for each part of the geometry, all under the same controller id, and goes on
// after a part fails.
bool TColladaReader::ReadController(const TiXmlElement& controller) {
    const TString id = XmlAttribute(controller, "id");
    const TiXmlElement* skin = controller.FirstChildElement("skin");
    if (!skin) {
        DebugOut(TString::Printf("Collada File %s: controller %s has no skin; it makes no skin mesh", mBaseName.CStr(),
                                 id.CStr()));
        return false;
    }
    const TString geometry = ColladaReferenceId(skin->Attribute("source"));
    const TDaeScenePartList* parts = FindGeometryParts(geometry);
    if (!parts) {
        DebugOut(TString::Printf("Collada File %s: controller %s skins geometry %s, which made no mesh",
                                 mBaseName.CStr(), id.CStr(), geometry.CStr()));
        return false;
    }
    bool ok = true;
    // A copy: reading the skin does not change the geometry's parts, but the loop must not depend on that.
    for (const TDaeScenePart& part : TDaeScenePartList(*parts)) ok = ReadSkin(id, *skin, part) && ok;
    return ok;
}

// Collects everything BuildSkinMesh needs into one set of inputs. Missing vertex_weights, vcount,
// v, inverse binds or weight source end the work without a mesh, and that alone does not turn the
// result false.
bool TColladaReader::ReadSkin(const TString& controllerId, const TiXmlElement& skin, const TDaeScenePart& part) {
    bool ok = true;
    // The skin's own sources are read before the inputs below look theirs up.
    for (const TiXmlElement* source = skin.FirstChildElement("source"); source;
         source = source->NextSiblingElement("source"))
        ok = ReadSource(*source) && ok;

    TDaeSkinInputs inputs;
    inputs.bindShape = ReadMatrixText(skin.FirstChildElement("bind_shape_matrix"), "bind_shape_matrix", controllerId);
    const TiXmlElement* weights = skin.FirstChildElement("vertex_weights");
    if (!weights) {
        DebugOut(
            TString::Printf("Collada File %s: the skin of controller %s has no vertex_weights; it makes no "
                            "skin mesh",
                            mBaseName.CStr(), controllerId.CStr()));
        return ok;
    }
    // An input's place in this list is used as its place in each group of v, and the number of
    // inputs as the group size. With JOINT first and WEIGHT second, v is read in pairs with the
    // joint at 0 and the weight at 1.
    for (const TiXmlElement* input = weights->FirstChildElement("input"); input;
         input = input->NextSiblingElement("input"), ++inputs.count) {
        const TString semantic = XmlAttribute(*input, "semantic");
        if (semantic == "JOINT") inputs.jointOrdinal = inputs.count;
        if (semantic == "WEIGHT") inputs.weights = TDaeInput{FindFloatSource(*input), inputs.count};
    }
    const TiXmlElement* vcount = weights->FirstChildElement("vcount");
    const TiXmlElement* v = weights->FirstChildElement("v");
    if (!vcount || !v) return ok;
    // Positions past the numbers vcount holds have no influences: they are not made up to the count.
    inputs.v = DaeParseInts(DaeText(*v), SIZE_MAX);
    // A negative count is raised to 0 before the cast, which would otherwise turn it into a huge
    // limit.
    inputs.vcount =
        DaeParseInts(DaeText(*vcount), static_cast<std::size_t>(std::max(XmlIntAttribute(*weights, "count"), 0)));

    if (const TiXmlElement* joints = skin.FirstChildElement("joints")) {
        for (const TiXmlElement* input = joints->FirstChildElement("input"); input;
             input = input->NextSiblingElement("input")) {
            const TString semantic = XmlAttribute(*input, "semantic");
            if (semantic == "JOINT") inputs.jointNames = FindNameSource(*input);
            if (semantic == "INV_BIND_MATRIX") inputs.inverseBinds = FindFloatSource(*input);
        }
    }
    if (!inputs.inverseBinds || !inputs.weights.source) return ok;
    return BuildSkinMesh(controllerId, inputs, part) && ok;
}

// Checks and converts the whole skin first and stores the mesh last, so a refusal part way leaves
// nothing registered.
bool TColladaReader::BuildSkinMesh(const TString& controllerId, const TDaeSkinInputs& skin, const TDaeScenePart& part) {
    auto refuse = [&](const TString& why) {
        DebugOut(TString::Printf("Collada File %s: the skin of controller %s %s; it makes no skin mesh",
                                 mBaseName.CStr(), controllerId.CStr(), why.CStr()));
        return false;
    };
    if (!skin.jointNames || skin.jointOrdinal < 0)
        return refuse("names no joints or its vertex_weights has no JOINT input");
    std::vector<TMat4> inverseBinds = ReadMatrices(*skin.inverseBinds);
    // The bind shape is folded into every joint's matrix here because it is not handed to the skin
    // mesh separately.
    for (TMat4& m : inverseBinds) m = Mat4Multiply(m, skin.bindShape);
    const std::int32_t jointCount = ReadableElements(*skin.jointNames);
    const std::int32_t weightCount = ReadableElements(*skin.weights.source);

    // The geometry's meshes are all made by this reader, as plain meshes.
    const auto base = std::static_pointer_cast<TMeshImpl>(part.mesh);
    if (base->GetColorVertexCount() > 0) return refuse("skins coloured vertices, which take no skin records");
    // One record per mesh vertex. Those not written below keep their default, as happens for
    // vertices of positions beyond the end of vcount.
    std::vector<TSkinVertexData> records(static_cast<std::size_t>(base->GetNormalVertexCount()));
    // Maps a position of the geometry to the mesh vertices made from it, which can be several.
    // Without a map the loop still checks the data but writes no record.
    const TDaeVertexOrigins* origins = FindVertexOrigins(*base);
    const std::int64_t n = skin.count;
    // Start of the current position's groups in v. With two inputs and vcount 2 3, position 0 uses
    // v[0] to v[3], s becomes 4, and position 1 uses v[4] to v[9].
    std::int64_t s = 0;
    std::vector<TInfluence> influences;
    for (std::size_t j = 0; j < skin.vcount.size(); ++j) {
        const std::int32_t k = skin.vcount[j];
        // The range is tested before any element is read. n is 64 bits wide, so the product with k
        // is too and a huge count cannot overflow 32 bits.
        if (k < 0 || s + k * n > static_cast<std::int64_t>(skin.v.size()))
            return refuse(TString::Printf("gives position %zu %d influences, which its v of %zu numbers does not hold",
                                          j, k, skin.v.size()));
        influences.clear();
        for (std::int64_t i = 0; i < k; ++i) {
            const std::int32_t weight = skin.v[static_cast<std::size_t>(s + i * n + skin.weights.offset)];
            const std::int32_t joint = skin.v[static_cast<std::size_t>(s + i * n + skin.jointOrdinal)];
            if (weight < 0 || weight >= weightCount)
                return refuse(TString::Printf("reads weight %d, past the %d of its source", weight, weightCount));
            // -1 is let through as "no joint" and becomes 0xFFFF in the cast below; other values
            // must index the joint names.
            if (joint < -1 || joint >= jointCount)
                return refuse(TString::Printf("names joint %d, past its %d joints", joint, jointCount));
            influences.push_back(
                TInfluence{GetSourceValue(*skin.weights.source, weight, 0), static_cast<std::uint16_t>(joint)});
        }
        // Must advance before either continue below, or every later position would read the wrong
        // groups.
        s += k * n;
        const auto from = origins ? origins->find(static_cast<std::int32_t>(j)) : TDaeVertexOrigins::const_iterator();
        if (!origins || from == origins->end()) continue;

        std::sort(influences.begin(), influences.end(), HeavierInfluence);
        // After the sort the heaviest influences stand first, so cutting the list drops the
        // lightest.
        const std::size_t kept = std::min<std::size_t>(influences.size(), TSkinVertexData::kMaxInfluences);
        float sum = 0.0f;
        // Only the kept weights are summed, so that dividing by the sum makes them add up to one
        // again. Kept weights 0.6 and 0.2 sum to 0.8 and become 0.75 and 0.25.
        for (std::size_t l = 0; l < kept; ++l) sum += influences[l].weight;
        // Weights that add up to nothing cannot be scaled: such a vertex stays in the bind pose.
        if (!(sum > 0.0f)) continue;
        TSkinVertexData record;
        for (std::size_t l = 0; l < kept; ++l) {
            record.bones[l] = influences[l].joint;
            record.weights[l] = influences[l].weight / sum;
        }
        // Every vertex split off from this position gets the same record, so the copies move
        // together and the surface does not open at seams.
        for (std::uint16_t vertex : from->second) records[vertex] = record;
    }

    // Names are listed in joint order, so the joint numbers stored in the records index this list.
    std::vector<TString> boneNames;
    for (std::int32_t e = 0; e < jointCount; ++e) boneNames.push_back(GetSourceValue(*skin.jointNames, e, 0));
    if (!TSkinMesh::IsWellFormed(controllerId, *base, records, inverseBinds.size(), boneNames.size()))
        return refuse("does not fit its mesh or joints");
    // The skin mesh is given the base mesh by shared pointer. The inverse binds are passed without
    // a move because the return below still reads them.
    auto mesh = std::make_shared<TSkinMesh>(controllerId, base, std::move(records), inverseBinds, std::move(boneNames));
    RegisterUnique(controllerId, mesh);
    // The root and attachment are left for GetControllerParts and ReadInstance to fill in on the
    // copies handed to a scene.
    mControllerParts[controllerId].push_back(TDaeScenePart{mesh, part.material, TString(""), TString("")});
    mMeshes.PushBack(mesh);
    return !inverseBinds.empty();
}

}  // namespace TS50
