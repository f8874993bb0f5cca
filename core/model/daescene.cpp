/*
 * Turns the visual scenes of a Collada document into skinned models. Each scene is read in two
 * passes: the first settles on one skeleton root from the skeletons its controller instances name,
 * the second gathers the mesh parts its nodes instance, with their node and material. The parts
 * are kept by scene id, and a model is built only for a scene that the document's scene element
 * instances, so the libraries must be read before that element. Skeletons are built on demand from
 * the node tree and kept by root id, and joints that a skeleton lacks are only logged.
 */
#include <tinyxml.h>

#include <map>
#include <vector>

#include "core/base/debuglog.h"
#include "core/file/xmlcheck.h"
#include "core/model/daereader.h"
#include "core/model/daexml.h"
#include "core/model/skinmesh.h"

namespace TS50 {

namespace {

// Stands in as the bone name of nodes without a sid. Several bones of one skeleton can carry it,
// so it does not identify a bone.
const char* const kNotABone = "NOT_A_BONE";

// Calls visit for each child of that name.
template <class Visit>
void ForEachChild(const TiXmlElement& parent, const char* name, Visit visit) {
    for (const TiXmlElement* child = parent.FirstChildElement(name); child; child = child->NextSiblingElement(name))
        visit(*child);
}

// The element itself when it has the id, else the first node below it that has, depth first.
const TiXmlElement* FindNodeById(const TiXmlElement& element, const TString& id) {
    // The starting element is tested too, so a call on a visual_scene can return the scene itself
    // when its id matches. Below it only node elements are followed.
    if (XmlAttribute(element, "id") == id) return &element;
    for (const TiXmlElement* node = element.FirstChildElement("node"); node; node = node->NextSiblingElement("node"))
        if (const TiXmlElement* found = FindNodeById(*node, id)) return found;
    return nullptr;
}

}  // namespace

// The nodes of one visual scene, numbered depth first, so that the deepest node holding two others is found by
// climbing from one of them rather than by walking the whole scene for each pair.
class TDaeNodeTree {
public:
    // The top nodes get parent -1, which is what ends the climb in CommonAncestor.
    explicit TDaeNodeTree(const TiXmlElement& scene) {
        ForEachChild(scene, "node", [&](const TiXmlElement& node) { Add(node, -1); });
    }

    // The id of the deepest node that is or holds both the node of id a and the node of id b (the first of its id,
    // depth first); a itself when b equals it; empty when no node holds both.
    TString CommonAncestor(const TString& a, const TString& b) const {
        if (a == b) return a;
        const auto first = mFirst.find(a);
        const auto second = mFirst.find(b);
        if (first == mFirst.end() || second == mFirst.end()) return TString("");
        const std::int32_t target = second->second;
        std::int32_t holder = first->second;
        // A node holds the target when the target's number lies from its own number up to, but not
        // including, its end. Take A(0) with children B(1) and D(3), and C(2) under B: the ends
        // are A 4, B 3, C 3, D 4. For C and D the climb starts at 2, fails there and at 1 because
        // 3 is not below 3, and stops at 0, giving A.
        while (holder >= 0 && !(holder <= target && target < mNodes[static_cast<std::size_t>(holder)].end))
            holder = mNodes[static_cast<std::size_t>(holder)].parent;
        return holder < 0 ? TString("") : mNodes[static_cast<std::size_t>(holder)].id;
    }

private:
    // Depth-first numbering makes a subtree one unbroken run of numbers, so these two links are
    // enough to test descent without visiting children.
    struct TNode {
        TString id;
        std::int32_t parent;
        std::int32_t end;  // one past the number of its last descendant
    };

    // Appends the node, then its whole subtree, before returning to its next sibling; the
    // numbering rests on this order.
    void Add(const TiXmlElement& node, std::int32_t parent) {
        const auto number = static_cast<std::int32_t>(mNodes.size());
        mNodes.push_back(TNode{XmlAttribute(node, "id"), parent, 0});
        // emplace leaves an existing entry alone, so with duplicate ids the first node in
        // depth-first order keeps the id.
        mFirst.emplace(mNodes.back().id, number);
        ForEachChild(node, "node", [&](const TiXmlElement& child) { Add(child, number); });
        // The end is known only once all descendants are added. The node is reached by number
        // again because the recursion may have grown the vector and moved its elements.
        mNodes[static_cast<std::size_t>(number)].end = static_cast<std::int32_t>(mNodes.size());
    }

    std::vector<TNode> mNodes;
    std::map<TString, std::int32_t> mFirst;
};

// Runs over all the libraries first, since the scene elements handled afterwards look up the parts
// those passes stored.
bool TColladaReader::ReadVisualScenes() {
    bool ok = true;
    ForEachChild(mRoot, "library_visual_scenes", [&](const TiXmlElement& library) {
        // The call stands before "&& ok" so that a scene is still read after an earlier one
        // failed. The other loops that gather ok keep the same order.
        ForEachChild(library, "visual_scene", [&](const TiXmlElement& scene) { ok = ReadVisualScene(scene) && ok; });
    });
    ForEachChild(mRoot, "scene", [&](const TiXmlElement& scene) {
        const TiXmlElement* instance = scene.FirstChildElement("instance_visual_scene");
        if (!instance) return;
        const TString url = ColladaReferenceId(instance->Attribute("url"));
        const TDaeScenePartList* parts = FindSceneParts(url);
        // Both tests are needed: a scene without nodes has no entry at all, while one whose nodes
        // instance nothing has an empty list. Neither counts as a failed read.
        if (!parts || parts->empty()) {
            DebugOut(
                TString::Printf("Collada File %s: the scene instances visual scene %s, which instances no mesh; "
                                "it makes no model",
                                mBaseName.CStr(), url.CStr()));
            return;
        }
        TModel::TMeshDataList meshData;
        TString root;
        for (const TDaeScenePart& part : *parts) {
            if (!part.mesh) continue;
            // A model is posed by one skeleton: parts bound to another one are left out.
            if (root.IsNotEmpty() && part.skeletonRoot.IsNotEmpty() && part.skeletonRoot != root) {
                DebugOut(TString::Printf(
                    "Collada File %s: mesh %s of visual scene %s is skinned to %s, not to %s; "
                    "it is left out of the model",
                    mBaseName.CStr(), part.mesh->GetName().CStr(), url.CStr(), part.skeletonRoot.CStr(), root.CStr()));
                continue;
            }
            // The first part bound to a skeleton decides the root for the model. Parts without
            // one, such as plain geometry, pass the test above and leave the root as it is.
            if (part.skeletonRoot.IsNotEmpty()) root = part.skeletonRoot;
            TModel::TModelMeshData data(part.mesh);
            GetEffect(part.material, data.effect);
            // The mesh data takes the id of the node that instanced the part as its name, not the
            // name of the mesh.
            data.name = part.attachment;
            meshData.PushBack(data);
        }
        std::shared_ptr<TSkeleton> skeleton;
        // A failure here is carried into the result but does not stop the model: it is then made
        // with whatever skeleton came back, possibly null.
        if (root.IsNotEmpty()) ok = GetSkeleton(skeleton, root) && ok;
        CheckSkinBones(url, meshData, skeleton, root);
        mModels.PushBack(std::make_shared<TSkinnedModel>(url, skeleton, meshData, TMat4()));
    });
    return ok;
}

// The root must be final before any part is read, because every controller instance of the scene
// is given the same one. A skeleton named late in the scene can still move the root upwards for
// instances that come earlier.
bool TColladaReader::ReadVisualScene(const TiXmlElement& scene) {
    bool ok = true;
    TString root;
    const TDaeNodeTree tree(scene);
    ForEachChild(scene, "node", [&](const TiXmlElement& node) { ok = FindSkeletonRoot(node, root, tree) && ok; });
    const TString id = XmlAttribute(scene, "id");
    ForEachChild(scene, "node", [&](const TiXmlElement& node) { ok = ReadSceneNode(node, id, root) && ok; });
    return ok;
}

// Widens root as it goes: the first skeleton named is taken as it stands, and each later one
// replaces it with the deepest node holding both. With A over B and D, and C under B, naming C and
// then D moves the root from C to A.
bool TColladaReader::FindSkeletonRoot(const TiXmlElement& node, TString& root, const TDaeNodeTree& tree) {
    ForEachChild(node, "instance_controller", [&](const TiXmlElement& instance) {
        ForEachChild(instance, "skeleton", [&](const TiXmlElement& skeleton) {
            const TString named = ColladaReferenceId(DaeText(skeleton));
            if (root.IsEmpty()) {
                root = named;
                return;
            }
            const TString ancestor = tree.CommonAncestor(root, named);
            // When no common node is found the earlier root stays, so an unknown id or a skeleton
            // in a separate tree does not clear it.
            if (ancestor.IsNotEmpty()) root = ancestor;
        });
    });
    bool ok = true;
    ForEachChild(node, "node", [&](const TiXmlElement& child) { ok = FindSkeletonRoot(child, root, tree) && ok; });
    return ok;
}

// Appends the parts of the node before those of its children, controllers before geometry, so the
// list follows the depth-first order of the scene.
bool TColladaReader::ReadSceneNode(const TiXmlElement& node, const TString& sceneId, const TString& root) {
    const TString id = XmlAttribute(node, "id");
    // The lookup creates the entry, so a scene with at least one node has a list even when nothing
    // is added to it.
    TDaeScenePartList& parts = mSceneParts[sceneId];
    ForEachChild(node, "instance_controller",
                 [&](const TiXmlElement& instance) { ReadInstance(id, instance, root, parts); });
    ForEachChild(node, "instance_geometry",
                 [&](const TiXmlElement& instance) { ReadInstance(id, instance, TString(""), parts); });
    bool ok = true;
    ForEachChild(node, "node", [&](const TiXmlElement& child) { ok = ReadSceneNode(child, sceneId, root) && ok; });
    return ok;
}

bool TColladaReader::ReadInstance(const TString& nodeId, const TiXmlElement& instance, const TString& root,
                                  TDaeScenePartList& parts) {
    const TString url = ColladaReferenceId(instance.Attribute("url"));
    // Only the parts appended from this position on belong to this instance; those already in the
    // list keep their node and material.
    const std::size_t before = parts.size();
    // The root decides where the url is looked up: with one it is taken as a controller id,
    // without one as a geometry id. An instance that yields no parts is not reported as a failure
    // to the caller.
    if (root.IsNotEmpty()) {
        GetControllerParts(url, root, parts);
    } else if (const TDaeScenePartList* geometry = FindGeometryParts(url)) {
        parts.insert(parts.end(), geometry->begin(), geometry->end());
    } else {
        DebugOut(TString::Printf("Collada File %s: node %s instances %s, which gives no mesh", mBaseName.CStr(),
                                 nodeId.CStr(), url.CStr()));
    }
    const TiXmlElement* bind = instance.FirstChildElement("bind_material");
    const TiXmlElement* common = bind ? bind->FirstChildElement("technique_common") : nullptr;
    for (std::size_t i = before; i < parts.size(); ++i) {
        TDaeScenePart& part = parts[i];
        part.attachment = nodeId;
        if (!common) continue;
        for (const TiXmlElement* material = common->FirstChildElement("instance_material"); material;
             material = material->NextSiblingElement("instance_material")) {
            // Until here the part's material is the symbol the geometry uses; a match replaces it
            // with the id of the bound material. The break matters, since the new id could
            // otherwise equal the symbol of a later entry and be replaced again. A part without a
            // match keeps its symbol.
            if (XmlAttribute(*material, "symbol") == part.material) {
                part.material = ColladaReferenceId(material->Attribute("target"));
                break;
            }
        }
    }
    return true;
}

// Returns a skeleton already built for this root id, so models with the same root share it.
// Otherwise the scenes are searched in document order and the first match wins. If no node
// matches, the skeleton is left as passed in and the result is still true.
bool TColladaReader::GetSkeleton(std::shared_ptr<TSkeleton>& skeleton, const TString& rootId) {
    const auto known = mSkeletons.find(rootId);
    if (known != mSkeletons.end()) {
        skeleton = known->second;
        return skeleton != nullptr;
    }
    for (const TiXmlElement* library = mRoot.FirstChildElement("library_visual_scenes"); library;
         library = library->NextSiblingElement("library_visual_scenes")) {
        for (const TiXmlElement* scene = library->FirstChildElement("visual_scene"); scene;
             scene = scene->NextSiblingElement("visual_scene")) {
            if (!scene->FirstChildElement("node")) continue;
            if (const TiXmlElement* element = FindNodeById(*scene, rootId)) {
                BuildSkeleton(skeleton, *element, rootId);
                return true;
            }
        }
    }
    DebugOut(TString::Printf("Collada File %s: no node has the skeleton root id %s", mBaseName.CStr(), rootId.CStr()));
    return true;
}

void TColladaReader::BuildSkeleton(std::shared_ptr<TSkeleton>& skeleton, const TiXmlElement& element,
                                   const TString& rootId) {
    std::vector<TBone> bones;
    AddBoneNode(bones, element, -1);
    if (bones.empty()) return;
    // The name is copied out first because the vector holding it is moved into the skeleton on the
    // next line.
    const TString name = bones[0].name;
    skeleton = std::make_shared<TSkeleton>(name, std::move(bones));
    mSkeletons[rootId] = skeleton;
}

// Adds a node and its descendants in depth-first order, so a parent's index is always smaller than
// its children's and the root is bone 0 with parent -1.
bool TColladaReader::AddBoneNode(std::vector<TBone>& bones, const TiXmlElement& node, std::int32_t parent) {
    const TString id = XmlAttribute(node, "id");
    // A node without an id ends its branch: neither it nor anything below it becomes a bone, even
    // if nodes further down have ids.
    if (id.IsEmpty()) return true;
    const TMat4 bind = ReadMatrixText(node.FirstChildElement("matrix"), "matrix", id);
    TString name = XmlAttribute(node, "sid");
    if (name.IsEmpty()) name = kNotABone;
    // Taken before the bone is appended, this is the index it will occupy and the parent index for
    // its children.
    const auto index = static_cast<std::int32_t>(bones.size());
    bones.emplace_back(name, id, parent, bind);
    bool ok = true;
    ForEachChild(node, "node", [&](const TiXmlElement& child) { ok = AddBoneNode(bones, child, index) && ok; });
    return ok;
}

const TDaeScenePartList* TColladaReader::FindSceneParts(const TString& sceneId) const {
    const auto it = mSceneParts.find(sceneId);
    return it == mSceneParts.end() ? nullptr : &it->second;
}

// Reports mismatches only; neither the parts nor the skeleton are changed. Joints are matched by
// bone name, which AddBoneNode takes from the node's sid and not from its id.
void TColladaReader::CheckSkinBones(const TString& modelName, const TModel::TMeshDataList& parts,
                                    const std::shared_ptr<TSkeleton>& skeleton, const TString& rootId) const {
    for (auto it = parts.Begin(); it != parts.End(); ++it) {
        // Plain meshes have no joints to check, and the cast below is valid only for skin meshes.
        if (!it->mesh->IsKindOf(TSkinMesh::ClassId())) continue;
        const auto& skin = static_cast<const TSkinMesh&>(*it->mesh);
        if (!skeleton) {
            DebugOut(
                TString::Printf("Collada File %s: model %s has no skeleton (root '%s'); skin %s is drawn in its "
                                "bind pose",
                                mBaseName.CStr(), modelName.CStr(), rootId.CStr(), skin.GetName().CStr()));
            continue;
        }
        for (const TString& bone : skin.GetBoneNames())
            if (skeleton->FindBoneByName(bone) < 0)
                DebugOut(
                    TString::Printf("Collada File %s: skin %s names joint %s, which the skeleton under %s lacks; "
                                    "what it moves stays in the bind pose",
                                    mBaseName.CStr(), skin.GetName().CStr(), bone.CStr(), rootId.CStr()));
    }
}

}  // namespace TS50
