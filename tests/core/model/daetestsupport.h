#pragma once

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <array>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/model/daereader.h"

namespace TS50::testing {

// A Collada document held in memory: the body goes inside the COLLADA root.
class DaeDocument {
public:
    explicit DaeDocument(const std::string& body) {
        mDocument.Parse(("<COLLADA>" + body + "</COLLADA>").c_str());
        EXPECT_FALSE(mDocument.Error()) << mDocument.ErrorDesc();
    }

    const TiXmlElement& Root() const { return *mDocument.RootElement(); }
    // The first element of that name anywhere below the root, depth first.
    const TiXmlElement& Find(const char* name) const {
        const TiXmlElement* found = Search(mDocument.RootElement(), name);
        EXPECT_NE(found, nullptr) << "no element " << name;
        return *found;
    }
    // A reader over the document, as "models/crate.dae" would have.
    std::unique_ptr<TColladaReader> Read(const char* baseName = "models/crate", const char* folder = "") const {
        return std::make_unique<TColladaReader>(baseName, Root(), folder);
    }

private:
    static const TiXmlElement* Search(const TiXmlElement* element, const char* name) {
        for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
            if (std::string(child->Value()) == name) return child;
            if (const TiXmlElement* found = Search(child, name)) return found;
        }
        return nullptr;
    }

    TiXmlDocument mDocument;
};

// An input element naming a source, for the reader's source lookups.
inline TiXmlElement Input(const char* source) {
    TiXmlElement input("input");
    input.SetAttribute("source", source);
    return input;
}

// A Collada key matrix, row by row, translation in column 3.
using DaeMatrix = std::array<float, 16>;

// The rotation by degrees about z, scaled uniformly, then moved by (x, y, z).
inline DaeMatrix TurnZ(float degrees, float scale = 1.0f, float x = 0.0f, float y = 0.0f, float z = 0.0f) {
    const double radians = degrees * 3.14159265358979323846 / 180.0;
    const float c = static_cast<float>(std::cos(radians)) * scale, s = static_cast<float>(std::sin(radians)) * scale;
    return {c, -s, 0, x, s, c, 0, y, 0, 0, scale, z, 0, 0, 0, 1};
}

inline std::string FloatText(const std::vector<float>& values) {
    std::ostringstream text;
    for (std::size_t i = 0; i < values.size(); ++i) text << (i ? " " : "") << values[i];
    return text.str();
}

// A source of matrices, sixteen values per element, read through one float4x4 parameter.
inline std::string MatrixSource(const std::string& id, const std::string& arrayId, const std::vector<float>& values,
                                const char* param) {
    return "<source id='" + id + "'><float_array id='" + arrayId + "' count='" + std::to_string(values.size()) + "'>" +
           FloatText(values) + "</float_array><technique_common><accessor source='#" + arrayId + "' count='" +
           std::to_string(values.size() / 16) + "' stride='16'><param name='" + param +
           "' type='float4x4'/></accessor></technique_common></source>";
}

inline std::vector<float> MatrixValues(const std::vector<DaeMatrix>& matrices) {
    std::vector<float> values;
    for (const DaeMatrix& m : matrices) values.insert(values.end(), m.begin(), m.end());
    return values;
}

// An animation element whose one channel moves the target through the key matrices at the key times.
inline std::string MatrixAnimation(const std::string& id, const std::string& target, const std::vector<float>& times,
                                   const std::vector<DaeMatrix>& keys) {
    const std::string n = std::to_string(times.size());
    return "<animation id='" + id + "'><source id='" + id + "-in'><float_array id='" + id + "-times' count='" + n +
           "'>" + FloatText(times) + "</float_array><technique_common><accessor source='#" + id + "-times' count='" +
           n + "'><param name='TIME' type='float'/></accessor></technique_common></source>" +
           MatrixSource(id + "-out", id + "-keys", MatrixValues(keys), "TRANSFORM") + "<sampler id='" + id +
           "-sampler'><input semantic='INPUT' source='#" + id + "-in'/><input semantic='OUTPUT' source='#" + id +
           "-out'/></sampler><channel source='#" + id + "-sampler' target='" + target + "'/></animation>";
}

// A float source whose elements each hold one value per letter of params (the parameter names).
inline std::string FloatSource(const std::string& id, const std::vector<float>& values, const std::string& params) {
    std::string named;
    for (char name : params) named += std::string("<param name='") + name + "' type='float'/>";
    return "<source id='" + id + "'><float_array id='" + id + "-array' count='" + std::to_string(values.size()) + "'>" +
           FloatText(values) + "</float_array><technique_common><accessor source='#" + id + "-array' count='" +
           std::to_string(values.size() / params.size()) + "' stride='" + std::to_string(params.size()) + "'>" + named +
           "</accessor></technique_common></source>";
}

// A geometry whose mesh has the sources, the positions of source id + "-pos" and the primitive sets.
inline std::string Geometry(const std::string& id, const std::string& sources, const std::string& primitives) {
    return "<geometry id='" + id + "'><mesh>" + sources + "<vertices id='" + id +
           "-v'><input semantic='POSITION' source='#" + id + "-pos'/></vertices>" + primitives + "</mesh></geometry>";
}

inline std::string Geometries(const std::string& geometries) {
    return "<library_geometries>" + geometries + "</library_geometries>";
}

// Geometry "g": four positions; two triangles, position 1 with two normals, so it makes vertices 1 and 3.
inline std::string SkinnedGeometry(const std::string& extraPrimitives = "") {
    return Geometries(
        Geometry("g",
                 FloatSource("g-pos", {0, 0, 0, 1, 0, 0, 0, 2, 0, 5, 5, 5}, "XYZ") +
                     FloatSource("g-nrm", {0, 0, 1, 1, 0, 0}, "XYZ"),
                 "<triangles material='skinmat' count='2'><input semantic='VERTEX' source='#g-v' offset='0'/>"
                 "<input semantic='NORMAL' source='#g-nrm' offset='1'/><p>0 0 1 0 2 0 1 1 2 0 0 0</p></triangles>" +
                     extraPrimitives));
}

struct SkinRecipe {
    std::vector<float> weights = {1.0f, 0.5f};
    std::string vcount = "1 2 0";
    std::string v = "0 0 0 1 1 1";
    int joints = 2;
    std::vector<DaeMatrix> inverseBinds;  // default: J1's two units up y undone, identity for the others
    std::string bindShape = "1 0 0 0 0 1 0 0 0 0 1 1 0 0 0 1";
    std::string source = "#g";
    std::string id = "skin";
    std::vector<std::string> names;  // default: J0, J1, ...
};

// The controller of the recipe's id over its joints.
inline std::string SkinControllerElement(const SkinRecipe& recipe) {
    std::string names;
    for (int j = 0; j < recipe.joints; ++j)
        names += (j ? " " : "") + (recipe.names.empty() ? "J" + std::to_string(j) : recipe.names[std::size_t(j)]);
    std::vector<DaeMatrix> binds = recipe.inverseBinds;
    if (binds.empty())
        for (int j = 0; j < recipe.joints; ++j) binds.push_back(TurnZ(0, 1, 0, j == 1 ? -2.0f : 0.0f));
    const std::string& id = recipe.id;
    return "<controller id='" + id + "'><skin source='" + recipe.source + "'><bind_shape_matrix>" + recipe.bindShape +
           "</bind_shape_matrix><source id='" + id + "-joints'><Name_array id='" + id + "-joints-array' count='" +
           std::to_string(recipe.joints) + "'>" + names + "</Name_array><technique_common><accessor source='#" + id +
           "-joints-array' count='" + std::to_string(recipe.joints) +
           "'><param name='JOINT' type='name'/></accessor></technique_common></source>" +
           MatrixSource(id + "-binds", id + "-binds-array", MatrixValues(binds), "M") +
           FloatSource(id + "-weights", recipe.weights, "W") + "<joints><input semantic='JOINT' source='#" + id +
           "-joints'/><input semantic='INV_BIND_MATRIX' source='#" + id +
           "-binds'/></joints><vertex_weights count='3'><input semantic='JOINT' source='#" + id +
           "-joints' offset='0'/><input semantic='WEIGHT' source='#" + id + "-weights' offset='1'/><vcount>" +
           recipe.vcount + "</vcount><v>" + recipe.v + "</v></vertex_weights></skin></controller>";
}

inline std::string SkinController(const SkinRecipe& recipe) {
    return "<library_controllers>" + SkinControllerElement(recipe) + "</library_controllers>";
}

}  // namespace TS50::testing
