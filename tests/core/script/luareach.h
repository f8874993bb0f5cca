#pragma once

#include <algorithm>
#include <cctype>
#include <deque>
#include <functional>
#include <luajit-2.1/lua.hpp>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace script_test {

// What every script state holds: the base library (with coroutine), package, table and string, and the host's
// helpers. A path here that a state does not reach fails too, so the lists stay what the states hold.
inline constexpr char kScriptStateReach[] = R"(
'':metatable DebugOut DumpTable GetClosure _ALERT _G _Internal_DumpEntry _Internal_DumpTable assert
collectgarbage coroutine coroutine.create coroutine.isyieldable coroutine.resume coroutine.running
coroutine.status coroutine.wrap coroutine.yield dofile error gcinfo getfenv getmetatable ipairs load loadfile
loadstring module next package package.loaded package.loaders package.loaders[1] package.loaders[2]
package.preload package.seeall pairs pcall print rawequal rawget rawset require select setfenv setmetatable
string string.byte string.char string.find string.format string.gmatch string.gsub string.len string.lower
string.match string.rep string.reverse string.sub string.upper table table.concat table.foreach table.foreachi
table.getn table.insert table.maxn table.move table.remove table.sort tonumber toparams tostring type unpack
xpcall)";

// The JIT library, in a state whose runs have no budgets unless "nojit" is set.
inline constexpr char kJitReach[] = R"(
jit jit.attach jit.flush jit.off jit.on jit.opt jit.opt.start jit.security jit.status)";

// The particle state's extras: math, the particle natives and the Lua of the particle chunk.
inline constexpr char kParticleStateReach[] = R"(
AccumulateAnimStream AccumulateInitStream Allocate Anim Color CompileParam CompileParameters CreateParticles
CreateValue Done GUI_ColorPick GUI_Graph GUI_PickTexture GUI_Select GUI_Slider GUI_Texture GetParticleCount
GetParticleMemberParts Init NewParticleGenerator NewTimeout RandomFloat RandomRange RequireVelocity SetBlendMode
SetNumParticles SetRendererOption1 SetRendererOption2 SetRendererOption3 SetRendererOption4 SetTexture
SetUpGravity Spawn Update Value ValueMT ValueMT.__add ValueMT.__div ValueMT.__index ValueMT.__le ValueMT.__lt
ValueMT.__mul ValueMT.__sub ValueMT.__unm Vec2 Vec3 _SetTexture f2dRadius f2dRotation fAge fAlpha fClosedCycle
fDebug fDistance fExpire fFade fGreater fGreaterEqual fHsl fLess fLessEqual fOpenCycle fPick fRange fSelect
fTimeScale fVec math math.abs math.acos math.asin math.atan math.atan2 math.ceil math.cos math.cosh math.deg
math.exp math.floor math.fmod math.frexp math.ldexp math.log math.log10 math.max math.min math.modf math.pow
math.rad math.random math.randomseed math.sin math.sinh math.sqrt math.tan math.tanh)";

// The window script's extras: its bindings and the Lua of its prelude.
inline constexpr char kWindowScriptReach[] = R"(
AppendStyle BeginGroup Bitmap Button ClearModalChildren CloseWindow Color CommitQueuedSaves CreateCloseMessage
CreateNamedMessage Creating CustomCreator DelayedUnload DestroyWindow DisplayDialog DisplaySplash DistributeX
DistributeY DoFitToChildren DoMainWindow DoModal DoPopModal DoSelectLayer DoWindow FB_GetScreenHeight
FB_GetScreenWidth FB_GetTopModalWindow FColor Facebook_IsVersionTwo FillRect FitToChildren Flush FlushMessages
GenericCreate GetButtonToggleState GetConfig GetGlobalIntPreference GetLabel GetModalWindowTime GetMovieVariable
GetString GetTag GetTimer GetWindowDepth Gosub GotoFrame GotoTimeline Group HandleGetMessage ImageLoaded
IsEnabled IsModalWindowOpen IsMoviePlaying IsMovieReady Load LoaderReset MakeDialog ModalReturn ModifyStyle
Pause PlaySound Pop PopModal PopStyle PopWindow PostCreate PostMessage PostMessageToParent Push PushModal
RandFloat RandRange ReadFile RealSetFocus RegisterHotkey Returnsub SelectLayer SetBeginGroup SetBitmap
SetButtonToggleState SetCommand SetDefault SetDefaultStyle SetFocus SetGroupVolume SetLabel SetMovieVariable
SetPosition SetState SetStyle SetWindowName SetWindowVisible Slider StartMovie StopMovie StringToClipboard
StripKeyFromLabel SwapToModal TagHotKey Text TextEdit Unload UpdateWindow WaitForCloseMessage WaitForMessage
Window Yield _GetMovieVariable _GetString _IsMoviePlaying _Load _MakeWidgetConstructor _RegisterHotkey
_RunStopped _SetBitmap _SetMovieVariable _StartMovie _Unload gAnimData gClosedWindows gCommandQueue
gCurrentDefaultStyle gDialogTable gMessageQueue gParent idtable)";

// Every function and table a script of the state can reach, each under the first path a breadth-first walk meets it
// by (keys in sorted order): from the globals ("_G", their fields by name), the values pushed by pushRoots (each
// named, for the engine's values whose metatables matter), the metatable a script's getmetatable answers for each
// value met (written "<path>:metatable"; a protected one stands for what its __metatable holds), and the environment
// getfenv answers for each function ("<path>:env"); a table or function used as a key is "<path><key k>". Fields are
// read raw, so nothing of the state runs. Upvalues are not walked: a script reaches them only through the debug
// library.
inline std::set<std::string> ReachablePaths(lua_State* L,
                                            const std::function<std::vector<std::string>(lua_State*)>& pushRoots = {}) {
    const int top = lua_gettop(L);
    lua_newtable(L);
    const int anchor = lua_gettop(L);
    std::deque<std::pair<int, std::string>> queue;
    int slots = 0;
    const auto enqueue = [&](int index, const std::string& path) {
        lua_pushvalue(L, index);
        lua_rawseti(L, anchor, ++slots);
        queue.emplace_back(slots, path);
    };
    enqueue(LUA_GLOBALSINDEX, "_G");
    lua_pushliteral(L, "");
    enqueue(-1, "''");
    lua_pop(L, 1);
    if (pushRoots) {
        const int before = lua_gettop(L);
        const std::vector<std::string> names = pushRoots(L);
        for (std::size_t i = 0; i < names.size(); ++i) enqueue(before + 1 + static_cast<int>(i), names[i]);
        lua_settop(L, before);
    }

    const auto keyText = [](lua_State* s, int index) {
        if (lua_type(s, index) == LUA_TSTRING) {
            const std::string key = lua_tostring(s, index);
            const bool name = !key.empty() && !std::isdigit(static_cast<unsigned char>(key[0])) &&
                              std::all_of(key.begin(), key.end(), [](char c) {
                                  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
                              });
            return name ? "." + key : "[\"" + key + "\"]";
        }
        if (lua_type(s, index) == LUA_TNUMBER) {
            std::ostringstream number;
            number << lua_tonumber(s, index);
            return "[" + number.str() + "]";
        }
        return std::string("[") + lua_typename(s, lua_type(s, index)) + "]";
    };
    const auto walked = [](int type) {
        return type == LUA_TTABLE || type == LUA_TFUNCTION || type == LUA_TUSERDATA || type == LUA_TTHREAD;
    };

    std::set<const void*> seen;
    std::set<std::string> paths;
    while (!queue.empty()) {
        const auto [slot, path] = queue.front();
        queue.pop_front();
        lua_rawgeti(L, anchor, slot);
        const int value = lua_gettop(L);
        const int type = lua_type(L, value);
        if (walked(type) && !seen.insert(lua_topointer(L, value)).second) {
            lua_settop(L, value - 1);
            continue;
        }
        if (type == LUA_TTABLE || type == LUA_TFUNCTION) paths.insert(path);
        if (type == LUA_TTABLE) {
            // Anchored as met, queued in the order of their paths.
            const std::string prefix = path == "_G" ? "" : path;
            std::vector<std::pair<std::string, int>> fields;
            const auto keep = [&](int index, const std::string& fieldPath) {
                lua_pushvalue(L, index);
                lua_rawseti(L, anchor, ++slots);
                fields.emplace_back(fieldPath, slots);
            };
            for (lua_pushnil(L); lua_next(L, value) != 0; lua_pop(L, 1)) {
                std::string key = keyText(L, -2);
                if (prefix.empty() && key[0] == '.') key.erase(0, 1);
                if (walked(lua_type(L, -2))) keep(-2, prefix + "<key " + key + ">");
                if (walked(lua_type(L, -1))) keep(-1, prefix + key);
            }
            std::sort(fields.begin(), fields.end());
            for (const auto& field : fields) queue.emplace_back(field.second, field.first);
        }
        if (type == LUA_TFUNCTION) {
            lua_getfenv(L, value);
            enqueue(-1, path + ":env");
        }
        if (lua_getmetatable(L, value)) {
            lua_pushliteral(L, "__metatable");
            lua_rawget(L, -2);
            if (lua_isnil(L, -1)) lua_pop(L, 1);
            enqueue(-1, path + ":metatable");
        }
        lua_settop(L, value - 1);
    }
    lua_settop(L, top);
    return paths;
}

// The paths of reached that the allowed list (paths apart by white space) lacks, one a line, and those it has
// that nothing reaches, marked "(listed, not reached)": empty when the two agree.
inline std::string ReachDifference(const std::set<std::string>& reached, const std::string& allowed) {
    std::set<std::string> listed;
    std::istringstream in(allowed);
    for (std::string path; in >> path;) listed.insert(path);
    std::string difference;
    for (const std::string& path : reached) {
        if (!listed.count(path)) difference += path + "\n";
    }
    for (const std::string& path : listed) {
        if (!reached.count(path)) difference += path + " (listed, not reached)\n";
    }
    return difference;
}

}  // namespace script_test
