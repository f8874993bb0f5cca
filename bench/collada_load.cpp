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

// A visual scene of n nodes side by side under one root, each instancing a controller whose skeleton is that
// node: the skeleton root is narrowed over n references to the root.
std::string ManySkeletonReferences(std::int64_t n) {
    std::string text = "<COLLADA><library_visual_scenes><visual_scene id='Scene'><node id='Root'>";
    for (std::int64_t i = 0; i < n; ++i) {
        const std::string id = "N" + std::to_string(i);
        text += "<node id='" + id + "'><instance_controller url='#skin'><skeleton>#" + id +
                "</skeleton></instance_controller></node>";
    }
    return text + "</node></visual_scene></library_visual_scenes></COLLADA>";
}

void ReadDocument(benchmark::State& state, const std::string& text) {
    TiXmlDocument document;
    document.Parse(text.c_str());
    for (auto _ : state) {
        // A fresh cache each time, as for a file loaded once.
        TS50::TAssetManager manager;
        TColladaReader reader("models/bench", *document.RootElement(), "");
        benchmark::DoNotOptimize(reader.Succeeded());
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
