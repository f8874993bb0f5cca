/*
 * Builds meshes from the geometry library, one for each primitive set that can be used.
 * ReadGeometryMesh reads the sources and finds the positions, ReadPrimitives binds the inputs of a
 * set and parses its indices, and BuildMesh joins the separately indexed position, normal or
 * colour, and texture coordinate into single vertices. A set that breaks a check is logged and
 * makes no mesh, but the reading goes on with the next one. Each mesh is also recorded by geometry
 * id and with the origin of its vertices, for later lookups.
 */
#include <tinyxml.h>

#include <array>
#include <climits>
#include <cstring>

#include "core/asset/assetmanager.h"
#include "core/base/debuglog.h"
#include "core/file/xmlcheck.h"
#include "core/model/daereader.h"
#include "core/model/daexml.h"
#include "core/render/renderer.h"

namespace TS50 {

namespace {

// Stands in a vertex key for an input the primitive set does not have.
constexpr std::int32_t kMissingIndex = INT32_MIN;
// Indices are 16-bit.
constexpr std::size_t kMaxMeshVertices = 65536;

// The primitive elements read, in reading order, with their engine kinds.
constexpr TDaeNamedValue kPrimitiveElements[] = {
    {"triangles", kPrimTriangleList}, {"trifans", kPrimTriangleFan}, {"tristrips", kPrimTriangleStrip},
    {"lines", kPrimLineList},         {"linestrip", kPrimLineStrip},
};

// How many indices count primitives of the kind take with n inputs.
std::int64_t PrimitiveIndexCount(std::int32_t kind, std::int64_t n, std::int64_t count) {
    // Each vertex takes n indices. With 3 inputs and a count of 2, a triangle list needs 3 * 3 * 2
    // = 18, a triangle strip or fan 3 * (2 + 2) = 12 and a line strip 3 * (2 + 1) = 9. The
    // arithmetic is 64-bit because a large count from the file would overflow 32 bits.
    switch (kind) {
        case kPrimLineList:
            return 2 * n * count;
        case kPrimLineStrip:
            return n * (count + 1);
        case kPrimTriangleList:
            return 3 * n * count;
        default:
            return n * (count + 2);
    }
}

// The set number of an input: 0 when absent.
std::int32_t InputSet(const TiXmlElement& input) { return XmlIntAttribute(input, "set"); }

}  // namespace

bool TColladaReader::ReadGeometries() {
    const TiXmlElement* library = mRoot.FirstChildElement("library_geometries");
    // A document without geometries is no error: it may hold only cameras or animations.
    if (!library) return true;
    bool ok = true;
    for (const TiXmlElement* geometry = library->FirstChildElement("geometry"); geometry;
         geometry = geometry->NextSiblingElement("geometry")) {
        const TString id = XmlAttribute(*geometry, "id");
        for (const TiXmlElement* mesh = geometry->FirstChildElement("mesh"); mesh;
             mesh = mesh->NextSiblingElement("mesh"))
            ok = ReadGeometryMesh(id, *mesh) && ok;
    }
    return ok;
}

bool TColladaReader::ReadGeometryMesh(const TString& geometryId, const TiXmlElement& mesh) {
    bool ok = true;
    for (const TiXmlElement* source = mesh.FirstChildElement("source"); source;
         source = source->NextSiblingElement("source"))
        ok = ReadSource(*source) && ok;

    // A primitive set's VERTEX input does not name the positions itself but the vertices element,
    // so their source is looked up here once and handed to each set. It stays null without a
    // POSITION input, and BuildMesh then refuses the set.
    const TDaeSource<float>* positions = nullptr;
    for (const TiXmlElement* vertices = mesh.FirstChildElement("vertices"); vertices;
         vertices = vertices->NextSiblingElement("vertices"))
        for (const TiXmlElement* input = vertices->FirstChildElement("input"); input;
             input = input->NextSiblingElement("input"))
            if (XmlAttribute(*input, "semantic") == "POSITION") positions = FindFloatSource(*input);

    // The outer loop runs over the kinds, so the meshes of a geometry come out by kind and not in
    // document order: its triangles precede its lines even when the lines are written first.
    for (const TDaeNamedValue& primitive : kPrimitiveElements)
        for (const TiXmlElement* element = mesh.FirstChildElement(primitive.name); element;
             element = element->NextSiblingElement(primitive.name))
            ok = ReadPrimitives(geometryId, positions, *element, primitive.value) && ok;
    return ok;
}

TDaePrimitiveInputs TColladaReader::ReadPrimitiveInputs(const TDaeSource<float>* positions,
                                                        const TiXmlElement& element) const {
    TDaePrimitiveInputs inputs;
    for (const TiXmlElement* input = element.FirstChildElement("input"); input;
         input = input->NextSiblingElement("input")) {
        // Counted before the semantic is looked at: an input that is not used still has its
        // indices in the list, and they must be stepped over.
        ++inputs.count;
        const TString semantic = XmlAttribute(*input, "semantic");
        // For VERTEX only the offset of this binding is used, because its source is replaced by
        // the positions.
        const TDaeInput binding{FindFloatSource(*input), XmlIntAttribute(*input, "offset")};
        if (semantic == "VERTEX")
            inputs.position = TDaeInput{positions, binding.offset};
        else if (semantic == "TEXCOORD")
            inputs.texCoords[InputSet(*input)] = binding;
        else if (semantic == "NORMAL" && InputSet(*input) == 0)
            inputs.normal = binding;
        else if (semantic == "COLOR" && InputSet(*input) == 0)
            inputs.color = binding;
    }
    return inputs;
}

bool TColladaReader::ReadPrimitives(const TString& geometryId, const TDaeSource<float>* positions,
                                    const TiXmlElement& element, std::int32_t kind) {
    const TDaePrimitiveInputs inputs = ReadPrimitiveInputs(positions, element);
    // A negative count is taken as 0, so the number of indices needed cannot fall below zero.
    const std::int64_t needed =
        PrimitiveIndexCount(kind, inputs.count, std::max<std::int64_t>(XmlIntAttribute(element, "count"), 0));
    const TiXmlElement* p = element.FirstChildElement("p");
    // The number needed is also the limit for the parser, so surplus indices in the text are left
    // unread.
    const std::vector<std::int32_t> indices =
        DaeParseInts(p ? DaeText(*p) : "", static_cast<std::size_t>(std::max<std::int64_t>(needed, 0)));
    if (indices.empty()) {
        DebugOut(TString::Printf("Collada File %s: a %s of geometry %s has no indices; it makes no mesh",
                                 mBaseName.CStr(), element.Value(), geometryId.CStr()));
        return false;
    }
    // Indices the text lacks are not made up: the count would size them, not the file.
    if (static_cast<std::int64_t>(indices.size()) < needed) {
        DebugOut(TString::Printf(
            "Collada File %s: a %s of geometry %s holds %zu indices but its count needs %lld; it makes no mesh",
            mBaseName.CStr(), element.Value(), geometryId.CStr(), indices.size(), static_cast<long long>(needed)));
        return false;
    }
    return BuildMesh(geometryId, XmlAttribute(element, "material"), inputs, indices, kind);
}

bool TColladaReader::BuildMesh(const TString& geometryId, const TString& material, const TDaePrimitiveInputs& inputs,
                               const std::vector<std::int32_t>& indices, std::int32_t kind) {
    // A mesh has either normals or colours. A normal source wins, and colours are used only
    // without one; this choice also decides between the two vertex types below.
    TDaeInput normalOrColor = inputs.normal.source ? inputs.normal : inputs.color;
    const bool colored = !inputs.normal.source && inputs.color.source;
    TDaeInput texCoord;
    // One set of texture coordinates is kept, the first in the map that has a source.
    for (const auto& [set, binding] : inputs.texCoords) {
        if (binding.source) {
            texCoord = binding;
            break;
        }
    }
    // This order is shared by the names, the limits and the vertex key: 0 is the position, 1 the
    // normal or colour, 2 the texture coordinate.
    const TDaeInput* bindings[3] = {&inputs.position, &normalOrColor, &texCoord};
    const char* const kBindingNames[3] = {"VERTEX", colored ? "COLOR" : "NORMAL", "TEXCOORD"};

    const std::int32_t n = inputs.count;
    if (!inputs.position.source) {
        DebugOut(TString::Printf(
            "Collada File %s: a primitive set of geometry %s has no VERTEX input or its mesh no POSITION source; "
            "it makes no mesh",
            mBaseName.CStr(), geometryId.CStr()));
        return false;
    }
    std::int32_t limits[3] = {0, 0, 0};
    for (int b = 0; b < 3; ++b) {
        if (!bindings[b]->source) continue;
        // The position has a source by now, so passing this check also proves that n is at least
        // 1, which the divisions by n below depend on.
        if (bindings[b]->offset < 0 || bindings[b]->offset >= n) {
            DebugOut(TString::Printf(
                "Collada File %s: the %s input of a primitive set of geometry %s has offset %d outside its %d inputs; "
                "it makes no mesh",
                mBaseName.CStr(), kBindingNames[b], geometryId.CStr(), bindings[b]->offset, n));
            return false;
        }
        // The limit is what the source can really deliver, so an index below it can be read
        // without a further check.
        limits[b] = ReadableElements(*bindings[b]->source);
    }

    // Maps each combination of the three indices to the vertex made for it, so that corners using
    // the same combination share one vertex.
    std::map<std::array<std::int32_t, 3>, std::uint16_t> vertexNumbers;
    TDaeVertexOrigins origins;
    std::vector<TVertex3d> normalVertices;
    std::vector<TVertexColored> colorVertices;
    std::vector<std::uint16_t> meshIndices;
    meshIndices.reserve(indices.size() / static_cast<std::size_t>(n));
    for (std::size_t v = 0; v < indices.size() / static_cast<std::size_t>(n); ++v) {
        std::array<std::int32_t, 3> key;
        for (int b = 0; b < 3; ++b) {
            if (!bindings[b]->source) {
                // The fixed value keeps an input that is not there from splitting vertices. It is
                // negative, so it cannot be mistaken for a real index, which is at least 0.
                key[static_cast<std::size_t>(b)] = kMissingIndex;
                continue;
            }
            // With n = 3, vertex 2 reads its input of offset 1 from indices[2 * 3 + 1], which is
            // entry 7.
            const std::int32_t index = indices[v * static_cast<std::size_t>(n) + bindings[b]->offset];
            if (index < 0 || index >= limits[b]) {
                DebugOut(TString::Printf(
                    "Collada File %s: vertex %zu of a primitive set of geometry %s reads %s element %d, past the %d "
                    "its source holds; it makes no mesh",
                    mBaseName.CStr(), v, geometryId.CStr(), kBindingNames[b], index, limits[b]));
                return false;
            }
            key[static_cast<std::size_t>(b)] = index;
        }
        // Two triangles sharing an edge with equal indices make 4 vertices and 6 mesh indices.
        const auto found = vertexNumbers.find(key);
        if (found != vertexNumbers.end()) {
            meshIndices.push_back(found->second);
            continue;
        }
        // Tested only when a new vertex is due: at 65536 vertices the numbers 0 to 65535 are used
        // up and the next would wrap to 0, while corners that reuse a vertex still pass.
        if (vertexNumbers.size() == kMaxMeshVertices) {
            DebugOut(TString::Printf(
                "Collada File %s: a primitive set of geometry %s makes more than %zu vertices; it makes no mesh",
                mBaseName.CStr(), geometryId.CStr(), kMaxMeshVertices));
            return false;
        }
        const auto number = static_cast<std::uint16_t>(vertexNumbers.size());
        vertexNumbers.emplace(key, number);
        // Remembers which vertices came from each position element. A cube corner used with three
        // different normals becomes three vertices, all listed under the one position index.
        origins[key[0]].push_back(number);
        meshIndices.push_back(number);

        const TDaeSource<float>& positions = *inputs.position.source;
        const TVec3 position(GetSourceValue(positions, key[0], 0) * mUnitScale,
                             GetSourceValue(positions, key[0], 1) * mUnitScale,
                             GetSourceValue(positions, key[0], 2) * mUnitScale);
        float u = 0.0f, w = 0.0f;
        if (texCoord.source) {
            u = GetSourceValue(*texCoord.source, key[2], 0);
            // The second coordinate is flipped, so 0.25 in the file becomes 0.75. A source with a
            // single component leaves it at 0.
            if (texCoord.source->components.size() >= 2) w = 1.0f - GetSourceValue(*texCoord.source, key[2], 1);
        }
        TVec3 values;
        if (normalOrColor.source)
            values = TVec3(GetSourceValue(*normalOrColor.source, key[1], 0),
                           GetSourceValue(*normalOrColor.source, key[1], 1),
                           GetSourceValue(*normalOrColor.source, key[1], 2));
        if (colored) {
            // The colour's fourth component is not read: alpha stays 0.
            colorVertices.push_back(
                TVertexColored{position.x, position.y, position.z,
                               TColor32::FromColor(TColor(values.x, values.y, values.z, 0.0f)).value, u, w});
        } else {
            normalVertices.push_back(TVertex3d{position, values, TVec2(u, w)});
        }
    }

    std::shared_ptr<TMeshImpl> mesh =
        colored ? std::make_shared<TMeshImpl>(geometryId, std::move(colorVertices), std::move(meshIndices), kind)
                : std::make_shared<TMeshImpl>(geometryId, std::move(normalVertices), std::move(meshIndices), kind);
    // All meshes of a geometry carry its id as their name, so the cache needs a different key for
    // each. The material stays a name here and is not resolved.
    RegisterUnique(geometryId, mesh);
    // The key is the mesh's address, so FindVertexOrigins has to be asked with this very object
    // and not a copy.
    mVertexOrigins[mesh.get()] = std::move(origins);
    mGeometryParts[geometryId].push_back(TDaeScenePart{mesh, material, TString(""), TString("")});
    mMeshes.PushBack(mesh);
    return true;
}

void TColladaReader::RegisterUnique(const TString& id, const TAssetPtr& asset) {
    TAssetManager* manager = GetAssetManager();
    if (!manager) return;
    // The search goes on from the key this reader last gave the id: starting again from the bare id each time
    // made many primitive sets of one geometry cost the cube of their number.
    const auto last = mUniqueKeys.find(id);
    // For the id "box" the first mesh gets "box", the second starts at "box_" and the third at
    // "box__". Keys already held by other assets are passed over in the same way, so nothing in
    // the cache is replaced.
    TString key = last == mUniqueKeys.end() ? id : last->second + "_";
    while (manager->FindAsset(key)) key += "_";
    manager->AddAsset(key, asset, false);
    mUniqueKeys[id] = key;
}

const TDaeScenePartList* TColladaReader::FindGeometryParts(const TString& id) const {
    // Null means that the geometry is unknown or that none of its primitive sets made a mesh. The
    // result points into the reader's own map and must not be kept longer than the reader.
    const auto it = mGeometryParts.find(id);
    return it == mGeometryParts.end() ? nullptr : &it->second;
}

const TDaeVertexOrigins* TColladaReader::FindVertexOrigins(const TMesh& mesh) const {
    const auto it = mVertexOrigins.find(&mesh);
    return it == mVertexOrigins.end() ? nullptr : &it->second;
}

}  // namespace TS50
