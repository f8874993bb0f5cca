#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/anim/animation.h"
#include "core/base/mat.h"
#include "core/base/tstring.h"
#include "core/base/vtlist.h"
#include "core/model/camera.h"
#include "core/model/mesh.h"
#include "core/model/model.h"
#include "core/model/skeletalanimation.h"
#include "core/model/skeleton.h"

class TiXmlElement;

namespace TS50 {

class T3dEffect;
class TDaeNodeTree;
class TEffect;
class TTexture;

// One Collada source: an array read through its accessor. Element e, component c is
// array[e * stride + components[c] + offset]; whatever falls outside the array reads as the value type's zero.
template <class T>
struct TDaeSource {
    const std::vector<T>* array = nullptr;  // null: the source has no values
    std::int32_t count = 0;                 // elements, as the accessor says
    std::int32_t offset = 0;
    std::int32_t stride = 1;
    std::vector<std::int32_t> components;  // the position inside an element of each named parameter's value
};

// Element e, component c of the source; 0 (or the empty name) for anything outside its array or components.
template <class T>
T GetSourceValue(const TDaeSource<T>& source, std::int64_t element, std::int32_t component) {
    if (!source.array || component < 0 || component >= static_cast<std::int32_t>(source.components.size())) return T();
    const std::int64_t index = element * source.stride + source.components[component] + source.offset;
    if (index < 0 || index >= static_cast<std::int64_t>(source.array->size())) return T();
    return (*source.array)[static_cast<std::size_t>(index)];
}

// How many leading elements of the source lie wholly inside its array: never more than its count. What sizes
// storage by a source's elements uses this, not the count the file claims.
template <class T>
std::int32_t ReadableElements(const TDaeSource<T>& source) {
    if (!source.array || source.components.empty() || source.count <= 0 || source.stride <= 0) return 0;
    const auto [low, high] = std::minmax_element(source.components.begin(), source.components.end());
    const std::int64_t size = static_cast<std::int64_t>(source.array->size());
    const std::int64_t first = static_cast<std::int64_t>(source.offset) + *low;
    const std::int64_t last = static_cast<std::int64_t>(source.offset) + *high;
    if (first < 0 || last >= size) return 0;
    return static_cast<std::int32_t>(std::min<std::int64_t>(source.count, (size - 1 - last) / source.stride + 1));
}

// An input of a primitive set: the float source it reads and where its index stands in each vertex's group.
struct TDaeInput {
    const TDaeSource<float>* source = nullptr;  // null: the input is absent
    std::int32_t offset = 0;
};

// The inputs of a primitive set that make vertices; count is the number of input elements, each of which takes
// one index per vertex whether it is read or not.
struct TDaePrimitiveInputs {
    TDaeInput position;
    std::map<std::int32_t, TDaeInput> texCoords;  // by set
    TDaeInput normal;
    TDaeInput color;
    std::int32_t count = 0;
};

// One mesh on its way into a model: the mesh, its material (a symbol until a scene instance binds it to a
// material id), the id of the node at the root of the skeleton that skins it (empty: none) and the id of the node
// that instances it.
struct TDaeScenePart {
    TMeshPtr mesh;
    TString material;
    TString skeletonRoot;
    TString attachment;
};
using TDaeScenePartList = std::vector<TDaeScenePart>;

// For each position index of a primitive set, the numbers of the vertices made from it.
using TDaeVertexOrigins = std::map<std::int32_t, std::vector<std::uint16_t>>;

// What a skin's vertex_weights and joints give the building of its skin meshes.
struct TDaeSkinInputs {
    TMat4 bindShape;
    const TDaeSource<TString>* jointNames = nullptr;  // from joints
    const TDaeSource<float>* inverseBinds = nullptr;  // from joints
    std::int32_t jointOrdinal = -1;                   // the JOINT input's place among the vertex_weights inputs
    TDaeInput weights;                                // offset: the WEIGHT input's place among them
    std::int32_t count = 0;                           // the vertex_weights inputs
    std::vector<std::int32_t> v;
    std::vector<std::int32_t> vcount;
};

// The sampler of a diffuse texture. A record for a sid that no sampler2D defined has no texture and -1 values.
struct TDaeSampler {
    std::shared_ptr<TTexture> texture;
    std::int32_t filter = -1;
    std::int32_t wrapS = -1;
    std::int32_t wrapT = -1;
};

// How the reader turns an image's path into a texture. The default asks the texture assets and, when no file of
// that name exists yet, makes a 4x4 texture that the loader fills from the path later. Tests install their own;
// an empty function restores the default.
using TColladaImageLoader = std::function<std::shared_ptr<TTexture>(const TString& path)>;
void SetColladaImageLoader(TColladaImageLoader loader);

// Reads one Collada document (the COLLADA root element) in one pass: its animations now, its images, effects and
// materials on the first GetEffect. Everything read is kept in tables by id for the life of the reader; the
// container takes the four result lists. Bad data is logged, left out and clears the success flag; nothing in a
// document makes the reader read outside what it holds.
class TColladaReader {
public:
    // The texture folder defaults to "textures" beside the file (baseName's folder).
    TColladaReader(const TString& baseName, const TiXmlElement& root, const TString& textureFolder);
    TColladaReader(const TColladaReader&) = delete;
    TColladaReader& operator=(const TColladaReader&) = delete;

    TVtLinkList<TCameraPtr>& GetCameras() { return mCameras; }
    TVtLinkList<TMeshPtr>& GetMeshes() { return mMeshes; }
    TVtLinkList<TModelPtr>& GetModels() { return mModels; }
    TVtLinkList<TAnimationPtr>& GetAnimations() { return mAnimations; }
    // True when every step read its data.
    bool Succeeded() const { return mSuccess; }
    const TString& GetTextureFolder() const { return mTextureFolder; }
    // Metres per document unit.
    float GetUnitScale() const { return mUnitScale; }

    // Reads a source element's arrays and accessor into the tables. False when an array is damaged or the
    // accessor names no array.
    bool ReadSource(const TiXmlElement& source);
    // The source an input's "source" reference names; null when there is no such source of that kind.
    const TDaeSource<float>* FindFloatSource(const TiXmlElement& input) const;
    const TDaeSource<TString>* FindNameSource(const TiXmlElement& input) const;
    // The int source of that id; null when none.
    const TDaeSource<std::int32_t>* FindIntSource(const TString& id) const;

    // The effect of a material id into effect (left alone when the id has none). The first call reads the image,
    // effect and material libraries. Always true.
    bool GetEffect(const TString& materialId, std::shared_ptr<TEffect>& effect);
    // The texture of an image id or surface sid once the libraries are read; empty when none.
    std::shared_ptr<TTexture> FindImage(const TString& id) const;
    // The sampler of a sid once the libraries are read; null when none.
    const TDaeSampler* FindSampler(const TString& sid) const;

    // Every mesh of the first library_geometries: one mesh per primitive set.
    bool ReadGeometries();
    // One mesh of the primitive set (triangles, trifans, tristrips, lines or linestrip) of that engine kind.
    bool ReadPrimitives(const TString& geometryId, const TDaeSource<float>* positions, const TiXmlElement& element,
                        std::int32_t kind);
    // One vertex per distinct combination of position, normal (or colour) and texture index; every index must lie
    // inside its source and the set may make at most 65536 vertices, else nothing is made.
    bool BuildMesh(const TString& geometryId, const TString& material, const TDaePrimitiveInputs& inputs,
                   const std::vector<std::int32_t>& indices, std::int32_t kind);
    // The parts made from a geometry id; null when none were.
    const TDaeScenePartList* FindGeometryParts(const TString& id) const;
    // The vertices each position of the mesh made; null for a mesh this reader did not make.
    const TDaeVertexOrigins* FindVertexOrigins(const TMesh& mesh) const;

    // Appends the parts of the controller's skin meshes, with that skeleton root, reading the controller on first
    // need. False when no controller has the id or it made no skin mesh.
    bool GetControllerParts(const TString& id, const TString& root, TDaeScenePartList& parts);
    // The skin meshes of a skin controller, one per mesh of its geometry.
    bool ReadController(const TiXmlElement& controller);
    bool ReadSkin(const TString& controllerId, const TiXmlElement& skin, const TDaeScenePart& part);
    // At most four influences per vertex, the largest weights, scaled to add up to 1. Every index the skin reads
    // must lie inside v, the weight source and the joints; else nothing is made.
    bool BuildSkinMesh(const TString& controllerId, const TDaeSkinInputs& skin, const TDaeScenePart& part);

    // Collects each visual scene's meshes, then makes one model per scene element's instance_visual_scene.
    bool ReadVisualScenes();
    // Narrows root to the deepest node of the scene's tree holding every skeleton root the node's controllers name.
    bool FindSkeletonRoot(const TiXmlElement& node, TString& root, const TDaeNodeTree& tree);
    bool ReadSceneNode(const TiXmlElement& node, const TString& sceneId, const TString& root);
    // Appends the parts an instance_geometry (no root) or instance_controller gives, attached to the node and
    // bound to their materials. Always true: an unresolved url only leaves its meshes out.
    bool ReadInstance(const TString& nodeId, const TiXmlElement& instance, const TString& root,
                      TDaeScenePartList& parts);
    // The skeleton of the node tree under the root id, made once; stays empty when no node has the id.
    bool GetSkeleton(std::shared_ptr<TSkeleton>& skeleton, const TString& rootId);
    void BuildSkeleton(std::shared_ptr<TSkeleton>& skeleton, const TiXmlElement& element, const TString& rootId);
    // The node and the nodes below it as bones, parents first; a node without an id adds nothing, nor does
    // anything below it.
    bool AddBoneNode(std::vector<TBone>& bones, const TiXmlElement& node, std::int32_t parent);
    // The parts a visual scene's nodes instance; null (or empty) when it instances none.
    const TDaeScenePartList* FindSceneParts(const TString& sceneId) const;

    // One skeletal animation named "animation" per library_animations that animates at least one node.
    bool ReadAnimations();
    // Adds a channel per whole-transform channel of the animation and raises duration to its last key time.
    bool ReadAnimation(const TiXmlElement& animation, std::vector<TAnimationChannel>& channels, float& duration);

private:
    enum class TArrayKind { kNone, kFloat, kInt, kName };

    struct TSourceStore {
        std::map<TString, std::vector<std::int32_t>> intArrays;
        std::map<TString, std::vector<float>> floatArrays;
        std::map<TString, std::vector<TString>> nameArrays;
        std::map<TString, TDaeSource<float>> floatSources;
        std::map<TString, TDaeSource<std::int32_t>> intSources;
        std::map<TString, TDaeSource<TString>> nameSources;
        TString lastArrayId;
        TArrayKind lastArrayKind = TArrayKind::kNone;
    };

    // Makes the array the last one read; false when an array of its id was read before.
    bool NoteArray(const TString& id, TArrayKind kind, bool known);
    // True when the array holds as many values as its count says; else logs.
    bool CheckArrayCount(const char* what, const TString& id, std::size_t held, std::int32_t count) const;
    bool ReadFloatArray(const TiXmlElement& element);
    bool ReadIntArray(const TiXmlElement& element);
    bool ReadNameArray(const TiXmlElement& element);
    bool ReadAccessor(const TiXmlElement& source);
    template <class T>
    void MakeSource(const TString& id, const TiXmlElement& accessor, const std::vector<T>& array,
                    std::map<TString, TDaeSource<T>>& sources);

    void ReadMaterialLibraries();
    void ReadImage(const TiXmlElement& image);
    void ReadImagesIn(const TiXmlElement& parent);
    void ReadEffect(const TiXmlElement& effect);
    void ReadSurfaces(const TiXmlElement& profile);
    void ReadSamplers(const TiXmlElement& profile);
    void ReadShading(const TString& effectId, const TiXmlElement& shading, T3dEffect& effect);
    void ReadMaterial(const TiXmlElement& material);

    bool ReadVisualScene(const TiXmlElement& scene);
    // Logs the bones a skin names that the skeleton lacks, or that the model has no skeleton for its skins.
    void CheckSkinBones(const TString& modelName, const TModel::TMeshDataList& parts,
                        const std::shared_ptr<TSkeleton>& skeleton, const TString& rootId) const;
    bool ReadGeometryMesh(const TString& geometryId, const TiXmlElement& mesh);
    // The inputs of a primitive set; the position binding reads the mesh's position source.
    TDaePrimitiveInputs ReadPrimitiveInputs(const TDaeSource<float>* positions, const TiXmlElement& element) const;
    // Caches the asset under the id, followed by as many "_" as make the name one no cached asset has.
    void RegisterUnique(const TString& id, const TAssetPtr& asset);

    // Matrices of a source (key matrices, inverse binds), one per readable element, with their translation
    // scaled by the unit; empty when the source does not hold sixteen components per element.
    std::vector<TMat4> ReadMatrices(const TDaeSource<float>& values) const;
    // The sixteen numbers of the element's text, row by row, translation scaled by the unit; the identity, with
    // a log line naming what, when the text does not hold sixteen numbers; the identity without an element.
    TMat4 ReadMatrixText(const TiXmlElement* element, const char* what, const TString& id) const;

    TVtLinkList<TCameraPtr> mCameras;
    TVtLinkList<TMeshPtr> mMeshes;
    TVtLinkList<TAnimationPtr> mAnimations;
    TVtLinkList<TModelPtr> mModels;
    bool mSuccess = true;
    TSourceStore mSources;
    TString mBaseName;
    TString mTextureFolder;
    float mUnitScale = 1.0f;
    const TiXmlElement& mRoot;
    std::map<TString, std::shared_ptr<TTexture>> mImages;
    std::map<TString, std::shared_ptr<TEffect>> mEffects;
    std::map<TString, TDaeSampler> mSamplers;
    bool mMaterialsLoaded = false;
    std::map<const TMesh*, TDaeVertexOrigins> mVertexOrigins;
    std::map<TString, TDaeScenePartList> mGeometryParts;
    std::map<TString, TDaeScenePartList> mControllerParts;
    std::map<TString, TDaeScenePartList> mSceneParts;
    std::map<TString, std::shared_ptr<TSkeleton>> mSkeletons;
    std::map<TString, TString> mUniqueKeys;  // id -> the key RegisterUnique last cached it under
};

// Values a Collada parameter of that type occupies (case-insensitive); 1 for a type it does not know.
std::int32_t ParamWidth(const TString& type);
// The engine texture filter (0 point, 1 linear) of a Collada filter name; 1 for an unknown or empty name.
std::int32_t ColladaFilterMode(const TString& name);
// The engine address mode (0 clamp, 1 wrap, 2 mirror) of a Collada wrap name; 1 for an unknown or empty name.
std::int32_t ColladaWrapMode(const TString& name);
// The id a reference names: the text without its first character ("#hip" gives "hip"); empty for no text.
TString ColladaReferenceId(const char* reference);

}  // namespace TS50
