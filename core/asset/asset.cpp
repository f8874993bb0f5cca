/*
 * Implements the load request of TAsset and the text handling of asset names. A name is cut at its
 * first "?", the tail becomes an ordered set of options, and the set is joined back on, so names
 * with equal options become equal cache keys. Adding, removing and canonicalising options all take
 * this path. The remaining functions check, resolve or make up names.
 */
#include "core/asset/asset.h"

#include <cstdint>
#include <string>

#include "core/asset/assetmanager.h"
#include "core/base/debuglog.h"
#include "core/file/file.h"

namespace TS50 {

std::shared_ptr<TAsset> TAsset::FindAnyElement(const TString&) { return nullptr; }

void TAsset::RequestLoad(bool wait) {
    // Unlike shared_from_this, which throws, this gives null when no shared pointer holds the
    // asset, as in its constructor or destructor, and the request is then just logged.
    TAssetPtr self = weak_from_this().lock();
    TAssetManager* manager = GetAssetManager();
    if (!self || !manager) {
        DebugOut(TString::Format("TAsset::RequestLoad: %s [%p] cannot be queued (%s)", GetClassName(),
                                 static_cast<const void*>(this), self ? "no asset manager" : "not held by owner"));
        return;
    }
    // Reset before queueing: the loader thread may finish at once, and a reset made afterwards
    // would overwrite its result.
    SetLoadState(kAssetNotLoaded);
    manager->QueueLoad(self, wait);
}

namespace {

// Byte positions are safe here: every separator is ASCII, and UTF-8 never uses ASCII bytes inside a character.
std::string OptionsPart(const TString& name) {
    const std::string text = name.CStr();
    const std::size_t mark = text.find('?');
    return mark == std::string::npos ? std::string() : text.substr(mark + 1);
}

void SplitOptions(const std::string& text, TAssetOptions& options) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find_first_of(",?", start);
        // For the last option end is npos, and substr cuts the resulting huge count to the rest of
        // the text. "b,a?b" inserts b, a and b, leaving two options.
        options.insert(TString(text.substr(start, end - start).c_str()));
        if (end == std::string::npos) return;
        start = end + 1;
    }
}

const char* const kStandardExtensions[] = {".xml", ".anm",  ".jpg", ".jp2", ".png", ".spx",
                                           ".ogg", ".mesh", ".lua", ".p3d", ".dae", ".pvr"};

}  // namespace

TString StripAssetOptions(const TString& name) {
    const std::string text = name.CStr();
    return TString(text.substr(0, text.find('?')).c_str());
}

bool IsAssetTreePath(const std::string& path, const char* separators) {
    if (path.find(':') != std::string::npos) return false;
    if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find_first_of(separators, start);
        // Whole steps are compared. In "pics/../a" the step from 5 to 7 equals "..", so the path
        // is refused; "pics/..a/b" passes.
        if (path.compare(start, end == std::string::npos ? std::string::npos : end - start, "..") == 0) return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

void ParseAssetOptions(const TString& name, TAssetOptions& options) {
    if (std::string(name.CStr()).find('?') == std::string::npos) return;
    SplitOptions(OptionsPart(name), options);
}

TString JoinAssetOptions(const TAssetOptions& options) {
    if (options.empty()) return TString();
    std::string joined = "?";
    bool first = true;
    for (const TString& option : options) {
        if (!first) joined += ',';
        joined += option.CStr();
        first = false;
    }
    return TString(joined.c_str());
}

TString AddAssetOptions(const TString& name, const TString& options) {
    TAssetOptions set;
    ParseAssetOptions(name, set);
    // The added "?" makes the bare list parse as options: "a.png?nomip" with "alpha,nomip" becomes
    // "a.png?alpha,nomip".
    ParseAssetOptions(TString("?") + options, set);
    return StripAssetOptions(name) + JoinAssetOptions(set);
}

TString RemoveAssetOptions(const TString& name, const TString& options) {
    TAssetOptions set;
    ParseAssetOptions(name, set);
    TAssetOptions removed;
    ParseAssetOptions(TString("?") + options, removed);
    for (const TString& option : removed) set.erase(option);
    return StripAssetOptions(name) + JoinAssetOptions(set);
}

TString CanonicalAssetName(const TString& name) {
    TAssetOptions set;
    ParseAssetOptions(name, set);
    return StripAssetOptions(name) + JoinAssetOptions(set);
}

TString ResolveAssetFileName(const TString& name) {
    if (FileExists(name)) return name;
    for (const char* extension : kStandardExtensions) {
        // The extension is appended, not swapped: if "a.bmp" does not exist, "a.bmp.xml" is tried
        // next. The order of the list decides between several matches.
        const TString candidate = name + TString(extension);
        if (FileExists(candidate)) return candidate;
    }
    return TString();
}

TString AddressAssetName(const char* prefix, const void* address) {
    return TString::Format("%s%x", prefix, static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(address)));
}

}  // namespace TS50
