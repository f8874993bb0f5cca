#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <string>

#include "core/asset/assetmanager.h"
#include "core/model/daereader.h"

namespace {

using TS50::TColladaReader;

// One geometry of n triangle sets, each one triangle over the same three positions. Every set is a mesh of its
// own, cached under the geometry id with one more "_" than the set before it.
std::string ManySets(std::int64_t n) {
    std::string text =
        "<COLLADA><library_geometries><geometry id='g'><mesh><source id='p'><float_array id='pa' count='9'>"
        "0 0 0 1 0 0 0 1 0</float_array><technique_common><accessor source='#pa' count='3' stride='3'>"
        "<param name='X' type='float'/><param name='Y' type='float'/><param name='Z' type='float'/></accessor>"
        "</technique_common></source><vertices id='v'><input semantic='POSITION' source='#p'/></vertices>";
    for (std::int64_t i = 0; i < n; ++i)
        text += "<triangles count='1'><input semantic='VERTEX' source='#v' offset='0'/><p>0 1 2</p></triangles>";
    return text + "</mesh></geometry></library_geometries></COLLADA>";
}

// A source of count elements of the values, each read through the params (one letter per parameter).
std::string Source(const std::string& id, const std::string& values, int count, const std::string& params,
                   const char* type = "float") {
    std::string named;
    for (char name : params) named += std::string("<param name='") + name + "' type='" + type + "'/>";
    const std::string array = std::string(type) == "name" ? "Name_array" : "float_array";
    const int stride = static_cast<int>(params.size()) * (std::string(type) == "float4x4" ? 16 : 1);
    return "<source id='" + id + "'><" + array + " id='" + id + "a' count='" + std::to_string(count * stride) + "'>" +
           values + "</" + array + "><technique_common><accessor source='#" + id + "a' count='" +
           std::to_string(count) + "' stride='" + std::to_string(stride) + "'>" + named +
           "</accessor></technique_common></source>";
}

// A visual scene of n nodes side by side under the root, each instancing the one skin controller with that node
// as its skeleton: the skeleton root is narrowed over n references to the root, which is the skin's one joint.
std::string ManySkeletonReferences(std::int64_t n) {
    std::string text =
        "<COLLADA><library_geometries><geometry id='g'><mesh>" + Source("p", "0 0 0 1 0 0 0 1 0", 3, "XYZ") +
        "<vertices id='v'><input semantic='POSITION' source='#p'/></vertices><triangles count='1'>"
        "<input semantic='VERTEX' source='#v' offset='0'/><p>0 1 2</p></triangles></mesh></geometry>"
        "</library_geometries><library_controllers><controller id='skin'><skin source='#g'>" +
        Source("j", "J", 1, "J", "name") + Source("b", "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1", 1, "M", "float4x4") +
        Source("w", "1", 1, "W") +
        "<joints><input semantic='JOINT' source='#j'/><input semantic='INV_BIND_MATRIX' source='#b'/></joints>"
        "<vertex_weights count='3'><input semantic='JOINT' source='#j' offset='0'/><input semantic='WEIGHT' "
        "source='#w' offset='1'/><vcount>1 1 1</vcount><v>0 0 0 0 0 0</v></vertex_weights></skin></controller>"
        "</library_controllers><library_visual_scenes><visual_scene id='Scene'><node id='Root' sid='J'>";
    for (std::int64_t i = 0; i < n; ++i) {
        const std::string id = "N" + std::to_string(i);
        text += "<node id='" + id + "'><instance_controller url='#skin'><skeleton>#" + id +
                "</skeleton></instance_controller></node>";
    }
    return text +
           "</node></visual_scene></library_visual_scenes><scene><instance_visual_scene url='#Scene'/></scene>"
           "</COLLADA>";
}

void ReadDocument(benchmark::State& state, const std::string& text) {
    TiXmlDocument document;
    document.Parse(text.c_str());
    for (auto _ : state) {
        // A fresh cache each time, as for a file loaded once.
        TS50::TAssetManager manager;
        TColladaReader reader("models/bench", *document.RootElement(), "");
        if (!reader.Succeeded() || reader.GetMeshes().IsEmpty()) state.SkipWithError("the document did not read");
        benchmark::DoNotOptimize(reader.GetModels().Size());
    }
}

void BM_ColladaPrimitiveSetsOfOneGeometry(benchmark::State& state) {
    ReadDocument(state, ManySets(state.range(0)));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ColladaPrimitiveSetsOfOneGeometry)->Arg(250)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

void BM_ColladaSkeletonReferences(benchmark::State& state) {
    ReadDocument(state, ManySkeletonReferences(state.range(0)));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ColladaSkeletonReferences)->Arg(500)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
