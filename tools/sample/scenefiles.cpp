/*
 * Turns manifest entries into the text of the sample's data files; writing that text to disk is
 * left to the caller. AniText walks the layer plans and emits one call per line, picking key
 * frames by the presets each layer carries. LayerExtent works out the area that such keys sweep,
 * so the two must change together: both take their reach from LayerAmplitude and their route from
 * LayerPath. AmbientIni, PdtText and FillTemplate stand apart from the animation code, and no
 * state is kept between calls.
 */
#include "tools/sample/scenefiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sample {

namespace {

bool Has(const LayerEntry& layer, const char* preset) {
    return std::find(layer.presets.begin(), layer.presets.end(), preset) != layer.presets.end();
}

// A closed loop through four points round the centre, when the manifest gives no path.
std::vector<Point> LayerPath(const LayerEntry& layer) {
    // A path from the manifest is used as it is: its points are offsets from the layer's centre,
    // and the amplitude does not scale them.
    if (!layer.path.empty()) return layer.path;
    const int a = LayerAmplitude(layer);
    // An amplitude of 60 gives (-60, 0), (0, -30), (60, 0) and (0, 30). The way back to the first
    // point is added by AniText.
    return {{-a, 0}, {0, -a / 2}, {a, 0}, {0, a / 2}};
}

}  // namespace

std::string Number(double value) {
    // The bound keeps the cast well inside the range of long long. Other values are cut to three
    // decimals and lose their trailing zeros: 0.25 becomes "0.250" and then "0.25".
    if (value == std::floor(value) && std::abs(value) < 1e9) return std::to_string(static_cast<long long>(value));
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    std::string out = text;
    while (out.back() == '0') out.pop_back();
    return out;
}

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

// One number serves all presets of a layer. The order decides for mixed ones: swing with path
// gives 20, used as degrees and as pixels alike. A negative amplitude counts as unset, like 0.
int LayerAmplitude(const LayerEntry& layer) {
    if (layer.amplitude > 0) return layer.amplitude;
    if (Has(layer, "swing")) return 20;
    if (Has(layer, "path")) return 60;
    return 12;
}

Rect LayerExtent(const LayerEntry& layer, Size frame) {
    Rect extent{-frame.w / 2, -frame.h / 2, frame.w, frame.h};
    if (Has(layer, "spin") || Has(layer, "swing")) {
        // Half the diagonal is the farthest a corner gets from the centre at any angle: a frame of
        // 30 x 40 gives r = 25 and a square of 50. Swing takes the full circle too, whatever its
        // angle.
        const int r = static_cast<int>(std::ceil(std::sqrt(frame.w * frame.w + frame.h * frame.h) / 2.0));
        extent = {-r, -r, 2 * r, 2 * r};
    }
    // Bob only lifts the picture, its middle key in AniText being at cy - a, so the area grows at
    // the top alone.
    if (Has(layer, "bob")) extent = extent.United({extent.x, extent.y - LayerAmplitude(layer), extent.w, extent.h});
    if (Has(layer, "path")) {
        Rect moved = extent;
        // Each point shifts the rectangle already widened for turning and bobbing. The union
        // starts from the resting place, which therefore counts even if the path does not touch
        // the centre.
        for (const Point& p : LayerPath(layer))
            moved = moved.United({extent.x + p.x, extent.y + p.y, extent.w, extent.h});
        extent = moved;
    }
    return extent;
}

std::string AniText(const std::string& source, const std::vector<LayerPlan>& layers) {
    std::string out = "-- Made by tools/sample from " + source + "; change the manifest, not this file.\n";
    for (const LayerPlan& plan : layers) {
        // The entry must be set and must outlive this call; it is not tested for null. The calls
        // after addLayer name no layer, so only their order ties them to it.
        const LayerEntry& layer = *plan.entry;
        const int ms = layer.ms, a = LayerAmplitude(layer);
        const double cx = plan.centre.x, cy = plan.centre.y;
        auto line = [&](const std::string& call) { out += call + "\n"; };
        line("addLayer(" + Quoted(layer.name) + ", true, " + Number(layer.blend) + ")");
        const bool smooth = Has(layer, "swing") || Has(layer, "bob") || Has(layer, "path");
        line("addFlag(\"subdiv\", " + std::string(smooth ? "2" : "0") + ")");
        line("addKeyImage(0, " + Quoted(plan.frameA) + ")");
        if (Has(layer, "blink")) {
            line("addKeyImage(" + Number(ms / 2) + ", " + Quoted(plan.frameB.empty() ? "none" : plan.frameB) + ")");
            line("addKeyImage(" + Number(ms) + ", " + Quoted(plan.frameA) + ")");
        }
        if (Has(layer, "path")) {
            const std::vector<Point> path = LayerPath(layer);
            // One key more than there are points: the index wraps, so the last key returns to the
            // first point at exactly ms. Four points in 2000 ms get keys at 0, 500, 1000, 1500 and
            // 2000.
            for (std::size_t i = 0; i <= path.size(); ++i) {
                const Point& p = path[i % path.size()];
                const int t = static_cast<int>(static_cast<long long>(ms) * i / path.size());
                line("addKeyPos(" + Number(t) + ", " + Number(cx + p.x) + ", " + Number(cy + p.y) + ")");
            }
        } else if (Has(layer, "bob")) {
            line("addKeyPos(0, " + Number(cx) + ", " + Number(cy) + ")");
            line("addKeyPos(" + Number(ms / 2) + ", " + Number(cx) + ", " + Number(cy - a) + ")");
            line("addKeyPos(" + Number(ms) + ", " + Number(cx) + ", " + Number(cy) + ")");
        } else {
            line("addKeyPos(0, " + Number(cx) + ", " + Number(cy) + ")");
        }
        if (Has(layer, "spin")) {
            line("addKeyRot(0, 0)");
            line("addKeyRot(" + Number(ms) + ", 360)");
        } else if (Has(layer, "swing")) {
            // Starting and ending at -a lets the cycle repeat without a jump. Spin is tested
            // first, so a layer with both presets only spins.
            line("addKeyRot(0, " + Number(-a) + ")");
            line("addKeyRot(" + Number(ms / 2) + ", " + Number(a) + ")");
            line("addKeyRot(" + Number(ms) + ", " + Number(-a) + ")");
        }
        line("addKeyColor(0, 1, 1, 1, 1)");
        if (Has(layer, "fade")) line("addKeyColor(" + Number(ms / 2) + ", 1, 1, 1, 0.15)");
        // Every layer's last key lies at the cycle's end, so that the layer loops over the whole cycle.
        line("addKeyColor(" + Number(ms) + ", 1, 1, 1, 1)");
    }
    return out;
}

std::string AmbientIni(const std::vector<AmbientEntry>& sections) {
    // No comment line: the file must begin with its first section.
    std::string out;
    for (const AmbientEntry& s : sections) {
        out += "[" + s.name + "]\r\n";
        // The table holds references into s, so it is built anew for each entry and must not
        // outlive it.
        const struct {
            const char* key;
            const std::string& value;
        } lists[] = {{"volume", s.volume}, {"delay", s.delay}, {"pause", s.pause}, {"pan", s.pan}, {"fade", s.fade}};
        for (const auto& list : lists)
            if (!list.value.empty()) out += std::string(list.key) + "=" + list.value + "\r\n";
        // A negative loop leaves the key out, while 0 is written as loop=0.
        if (s.loop >= 0) out += "loop=" + std::to_string(s.loop) + "\r\n";
    }
    return out;
}

std::string PdtText(const std::string& source, const std::vector<int>& values) {
    std::string out = "// Made by tools/sample from " + source + "; change the manifest, not this file.\n";
    for (std::size_t i = 0; i < values.size(); ++i) {
        out += std::to_string(values[i]);
        // The test for the last value comes first, so ten values end in a plain newline and not in
        // a comma. Twelve values make a line of ten, closed by a comma, and a line of two.
        out += i + 1 == values.size() ? "\n" : (i % 10 == 9 ? ",\n" : ", ");
    }
    return out;
}

// The scan runs over templ alone, so a placeholder inside an inserted value is not expanded. Since
// out is cleared first, it must not be the same string as templ; after a failure it holds the text
// up to the bad placeholder.
bool FillTemplate(const std::string& templ, const std::map<std::string, std::string>& values, std::string* out,
                  std::string* error) {
    out->clear();
    std::size_t at = 0;
    for (;;) {
        const std::size_t open = templ.find("{{", at);
        if (open == std::string::npos) break;
        const std::size_t close = templ.find("}}", open);
        if (close == std::string::npos) {
            *error = "an unclosed {{";
            return false;
        }
        // The key is taken exactly as written, blanks included, so "{{ R }}" looks for " R ".
        const std::string key = templ.substr(open + 2, close - open - 2);
        const auto value = values.find(key);
        if (value == values.end()) {
            *error = "the unknown placeholder {{" + key + "}}";
            return false;
        }
        *out += templ.substr(at, open - at) + value->second;
        at = close + 2;
    }
    *out += templ.substr(at);
    return true;
}

}  // namespace sample
