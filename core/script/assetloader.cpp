#include "core/script/assetloader.h"

#include <tinyxml.h>

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/anim/anmfile.h"
#include "core/asset/assetmanager.h"
#include "core/base/debuglog.h"
#include "core/base/settings.h"
#include "core/file/file.h"
#include "core/file/filelock.h"
#include "core/file/filenames.h"
#include "core/file/xmlcheck.h"
#include "core/script/luabind.h"
#include "core/script/luabudget.h"
#include "core/script/script.h"
#include "host/os/clock.h"

namespace TS50 {

namespace {

// The support library of loader scripts, run in every loader state before the loader script.
const char kSupportChunkName[] = "assetloadersupport.lua";
const char kSupportSource[] = R"(
function DoAddFiles(folder, exclude, withSubfolders)
  local file = ""
  repeat
    file = GetNextFile(folder, file, withSubfolders)
    if file ~= "" then _AddFiles(file, exclude, false) end
  until file == ""
end
function CleanFiles(mask)
  if string.sub(mask, -1) == "*" then return string.sub(mask, 1, -2) end
  return mask
end
function Add(mask) DoAddFiles(CleanFiles(mask), false, false) end
function AddTree(mask) DoAddFiles(CleanFiles(mask), false, true) end
function Exclude(mask) DoAddFiles(CleanFiles(mask), true, false) end
function ExcludeTree(mask) DoAddFiles(CleanFiles(mask), true, true) end
function AsAtlas(t)
  local name = t.name or ""
  return function()
    _StartAtlas(name)
    Load(t)
    _EndAtlas()
  end
end
function HandleMask(mask)
  local exclude = false
  if string.sub(mask, 1, 1) == "-" then
    mask = string.sub(mask, 2)
    exclude = true
  end
  DoAddFiles(CleanFiles(mask), exclude, true)
end
function Load(t)
  for _, entry in ipairs(t) do
    if type(entry) == "table" then
      Load(entry)
    elseif type(entry) == "function" then
      entry()
    else
      HandleMask(entry)
    end
  end
end
)";

TAtlasBuilder& AtlasBuilder() {
    static TAtlasBuilder builder;
    return builder;
}

// Collected names: the registered name (lower-case, without options) -> the name with the options of its flags.
using TNameSet = std::map<TString, TString, TByteOrder>;

bool HasPrefix(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool IsRegisteredName(const TString& name) {
    if (name.IsEmpty()) return false;
    TMutexLock lock(FileTableLock(), -1);
    return FileTable().count(name) != 0;
}

// The sheet and mask names an animation description (".xml" or ".anm") gives; nothing for other files.
std::vector<std::string> DescriptionPictureNames(const TString& description, const std::string& text) {
    std::vector<std::string> names;
    if (description.EndsWith(".anm")) {
        TAnmContents contents;
        if (ReadAnmFile(text.data(), text.size(), contents, nullptr)) {
            names.push_back(contents.imageName.CStr());
            names.push_back(contents.maskName.CStr());
        }
        return names;
    }
    TiXmlDocument document;
    const TiXmlElement* root =
        ParseXml(document, text.data(), text.size(), description) ? document.RootElement() : nullptr;
    const TiXmlElement* image = root ? root->FirstChildElement("img") : nullptr;
    if (!image) return names;
    for (const char* attribute : {"name", "mask"}) {
        const char* value = image->Attribute(attribute);
        names.push_back(value ? value : "");
    }
    return names;
}

// The registered names an animation description uses for its sheet and mask: each as given and relative to the
// description's folder, lower-cased, options dropped. Nothing for a file that is not such a description.
std::vector<TString> DescriptionImages(const TString& description) {
    std::vector<TString> names;
    std::string text;
    if (!ReadWholeFile(description, text)) return names;
    const std::string path = description.CStr();
    const std::size_t step = path.find_last_of("/\\");
    const std::string folder = step == std::string::npos ? std::string() : path.substr(0, step + 1);
    for (const std::string& value : DescriptionPictureNames(description, text)) {
        if (value.empty()) continue;
        const TString plain = StripAssetOptions(TString(value.c_str())).Lowered();
        names.push_back(TString(folder.c_str()) + plain);
        names.push_back(plain);
    }
    return names;
}

// An animation description loads its sheet and mask itself: those names are not loaded on their own.
void PairDescriptions(TNameSet& set) {
    std::vector<TString> used;
    for (const auto& entry : set) {
        if (!entry.first.EndsWith(".xml") && !entry.first.EndsWith(".anm")) continue;
        for (const TString& image : DescriptionImages(entry.first)) {
            if (image != entry.first) used.push_back(image);
        }
    }
    for (const TString& image : used) set.erase(image);
}

// The global named by argument 1, read as Lua reads a global.
int ReadGlobal(lua_State* L) {
    lua_settop(L, 1);
    lua_gettable(L, LUA_GLOBALSINDEX);
    return 1;
}

// Pushes a copy of the global table and then its metatable (or nil); answers the copy's stack index.
int SaveGlobals(lua_State* L) {
    lua_newtable(L);
    const int copy = lua_gettop(L);
    for (lua_pushnil(L); lua_next(L, LUA_GLOBALSINDEX) != 0;) {
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, copy);
    }
    if (!lua_getmetatable(L, LUA_GLOBALSINDEX)) lua_pushnil(L);
    return copy;
}

// Puts the globals back as SaveGlobals found them: new ones go, changed ones get their old values back.
void RestoreGlobals(lua_State* L, int copy) {
    for (lua_pushnil(L); lua_next(L, LUA_GLOBALSINDEX) != 0;) {
        lua_pop(L, 1);
        lua_pushvalue(L, -1);
        lua_rawget(L, copy);
        const bool saved = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (saved) continue;
        // Lua allows clearing the field the traversal stands on.
        lua_pushvalue(L, -1);
        lua_pushnil(L);
        lua_rawset(L, LUA_GLOBALSINDEX);
    }
    for (lua_pushnil(L); lua_next(L, copy) != 0;) {
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, LUA_GLOBALSINDEX);
    }
    lua_pushvalue(L, copy + 1);
    lua_setmetatable(L, LUA_GLOBALSINDEX);
}

}  // namespace

void SetAtlasBuilder(TAtlasBuilder builder) { AtlasBuilder() = std::move(builder); }

std::int32_t GetFileSize(const TString& name) {
    TFile file;
    if (!file.Open(name, kFileRead)) return 0;
    return static_cast<std::int32_t>(
        std::min<std::uint32_t>(file.Size(), static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())));
}

struct TAssetLoader::TState {
    struct TQueued {
        std::shared_ptr<TAsset> asset;
        std::int32_t weight;
    };
    struct TAtlas {
        std::shared_ptr<TLoaderAtlas> atlas;
        std::int32_t weight;
    };

    std::map<TString, TString, TByteOrder> flags;  // lower-case prefix -> options
    TNameSet pending;
    TNameSet atlasFiles;
    std::vector<TAtlas> atlases;
    std::size_t countedAtlases = 0;  // atlases whose weight is in total
    std::vector<TQueued> queued;
    std::int32_t atlasDepth = 0;
    TString atlasName;
    std::int64_t total = 0;

    // The name with the options of every flag whose prefix it starts with, the longest prefix first.
    TString WithFlags(const TString& name) const {
        std::string result = name.CStr();
        bool hasOptions = result.find('?') != std::string::npos;
        for (auto entry = flags.upper_bound(name); entry != flags.begin();) {
            --entry;
            if (entry->second.IsEmpty() || !HasPrefix(name.CStr(), entry->first.CStr())) continue;
            result += hasOptions ? ',' : '?';
            result += entry->second.CStr();
            hasOptions = true;
        }
        return TString(result.c_str());
    }

    bool HasNothing() const { return pending.empty() && atlasFiles.empty() && atlases.empty() && queued.empty(); }
};

TAssetLoader::TAssetLoader() : mState(std::make_unique<TState>()) {}

TAssetLoader::~TAssetLoader() = default;

bool TAssetLoader::Setup(const TString& scriptName, const TString& tableName) {
    TScript script;
    return RunSetup(script, scriptName, tableName);
}

bool TAssetLoader::Setup(TScript& script, const TString& scriptName, const TString& tableName) {
    lua_State* L = script.GetLuaState();
    TLuaStackGuard guard(L);
    const int saved = SaveGlobals(L);
    const bool done = RunSetup(script, scriptName, tableName);
    RestoreGlobals(L, saved);
    return done;
}

bool TAssetLoader::RunSetup(TScript& script, const TString& scriptName, const TString& tableName) {
    TLuaBindings bindings;
    bindings.Bind(script, "_AddFiles", this, &TAssetLoader::AddFiles);
    bindings.Bind(script, "SetFlags", this, &TAssetLoader::SetFlags);
    bindings.Bind(script, "Start", this, &TAssetLoader::Start);
    bindings.Bind(script, "GetNextFile", this, &TAssetLoader::GetNextFile);
    bindings.Bind(script, "_StartAtlas", this, &TAssetLoader::StartAtlas);
    bindings.Bind(script, "_EndAtlas", this, &TAssetLoader::EndAtlas);

    lua_State* L = script.GetLuaState();
    if (luaL_loadbufferx(L, kSupportSource, sizeof(kSupportSource) - 1, kSupportChunkName, "t") == 0) {
        script.RunFunction(0, 0);
    } else {
        lua_pop(L, 1);
    }

    // A run its budget stopped has its line already.
    if (!script.RunScript(scriptName)) {
        if (!TLuaBudget::WasStopped(L)) {
            DebugOut(TString::Format("TAssetLoader::Setup: the loader script %s did not run", scriptName));
        }
        return false;
    }
    // A loader that caught its budget's stop and ended all the same was stopped, as its line says: its group is not
    // read (in a state left past its memory, that run would be stopped again, with a second line).
    if (TLuaBudget::WasStopped(L)) return false;
    if (tableName.IsNotEmpty()) {
        TLuaStackGuard guard(L);
        LuaRawGetGlobal(L, "Load");
        // The group is read with the metamethods of the globals (a loader may make its groups in an __index), so
        // inside a protected, budgeted run: one that raises or loops ends with its line, not the game.
        lua_pushcfunction(L, ReadGlobal);
        LuaPushString(L, tableName);
        if (CallLuaProtected(L, 1, 1) != 0) {
            if (!TLuaBudget::WasStopped(L)) {
                DebugOut(
                    TString::Format("TAssetLoader::Setup: group %s of %s could not be read", tableName, scriptName));
            }
            return false;
        }
        if (!lua_isfunction(L, -2) || !lua_istable(L, -1)) {
            DebugOut(TString::Format("TAssetLoader::Setup: %s has no group table %s", scriptName, tableName));
            return false;
        }
        if (script.RunFunction(1, 0) != 0) {
            if (!TLuaBudget::WasStopped(L)) {
                DebugOut(TString::Format("TAssetLoader::Setup: group %s of %s failed", tableName, scriptName));
            }
            return false;
        }
    }
    if (mState->HasNothing()) {
        DebugOut(TString::Format("TAssetLoader::Setup: group %s of %s has no files", tableName, scriptName));
    }
    return true;
}

TString TAssetLoader::GetNextFile(const TString& folder, const TString& previous, bool withSubfolders) {
    const TString lowered = folder.Lowered();
    TString name = previous.Lowered();
    // A mask that names one file takes that file alone; the folder search below never matches a file name.
    if (IsRegisteredName(lowered)) {
        if (name.IsEmpty()) return lowered;
        if (name == lowered) name = TString();
    }
    return GetNextRegisteredFile(folder, name, withSubfolders) ? name : TString();
}

int TAssetLoader::AddFiles(const TString& name, bool exclude, bool withSubfolders) {
    TNameSet& target = mState->atlasDepth > 0 ? mState->atlasFiles : mState->pending;
    TString file;
    while ((file = GetNextFile(name, file, withSubfolders)).IsNotEmpty()) {
        if (exclude) {
            target.erase(file);
        } else if (target.count(file) == 0) {
            target[file] = mState->WithFlags(file);
        }
    }
    return 0;
}

void TAssetLoader::SetFlags(const TString& prefix, const TString& options) {
    mState->flags[prefix.Lowered()] = options;
}

void TAssetLoader::StartAtlas(const TString& name) {
    ++mState->atlasDepth;
    if (name.IsNotEmpty() && mState->atlasName.IsEmpty()) mState->atlasName = name;
}

void TAssetLoader::EndAtlas() {
    TState& s = *mState;
    if (s.atlasDepth <= 0) {
        DebugOut("TAssetLoader::EndAtlas: no atlas group is open");
        return;
    }
    if (--s.atlasDepth > 0) return;
    const TString name = s.atlasName;
    s.atlasName = TString();
    PairDescriptions(s.atlasFiles);
    if (s.atlasFiles.empty()) return;

    const TAtlasBuilder& builder = AtlasBuilder();
    std::shared_ptr<TLoaderAtlas> atlas = builder ? builder(name) : nullptr;
    if (!atlas) {
        DebugOut(TString::Format("TAssetLoader: no atlas for the group \"%s\"; its %d files load on their own", name,
                                 static_cast<int>(s.atlasFiles.size())));
        s.pending.insert(s.atlasFiles.begin(), s.atlasFiles.end());
        s.atlasFiles.clear();
        return;
    }
    std::int64_t weight = 0;
    for (const auto& file : s.atlasFiles) {
        atlas->AddImage(file.second);
        weight += GetFileSize(file.first);
    }
    s.atlasFiles.clear();
    atlas->FinishAdding(false);
    s.atlases.push_back({std::move(atlas), static_cast<std::int32_t>(std::min<std::int64_t>(weight, INT32_MAX))});
}

void TAssetLoader::Start() {
    TState& s = *mState;
    if (s.atlasDepth > 0) {
        // Every group left open (a script error inside AsAtlas) is closed as one.
        s.atlasDepth = 1;
        EndAtlas();
    }
    PairDescriptions(s.pending);
    TAssetManager* manager = GetAssetManager();
    for (const auto& file : s.pending) {
        TAssetPtr asset = manager ? manager->LoadAsset(file.second, false, false) : nullptr;
        if (!asset) {
            DebugOut(TString::Format("TAssetLoader Failed to load %s", file.second));
            continue;
        }
        const std::int32_t weight = GetFileSize(file.first);
        s.queued.push_back({std::move(asset), weight});
        s.total += weight;
    }
    s.pending.clear();
    // Each atlas counts once, however often Start runs.
    for (; s.countedAtlases < s.atlases.size(); ++s.countedAtlases) s.total += s.atlases[s.countedAtlases].weight;
}

float TAssetLoader::GetProgress(bool yieldToLoader) {
    const TState& s = *mState;
    std::int64_t done = 0;
    for (const auto& item : s.queued) {
        if (item.asset->GetLoadState() != kAssetNotLoaded) done += item.weight;
    }
    for (std::size_t i = 0; i < s.countedAtlases; ++i) {
        const float progress = std::clamp(s.atlases[i].atlas->GetLoadingProgress(), 0.0f, 1.0f);
        done += static_cast<std::int64_t>(static_cast<double>(s.atlases[i].weight) * progress);
    }
    if (yieldToLoader && done < s.total) {
        const std::int32_t delay = GetSetting("assetloaderdelay", "25").ToInt();
        if (delay > 0) host::SleepMs(static_cast<std::uint32_t>(delay));
    }
    if (s.total <= 0) return 1.0f;
    return static_cast<float>(std::min(1.0, static_cast<double>(done) / static_cast<double>(s.total)));
}

}  // namespace TS50
