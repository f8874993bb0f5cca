#include "core/window/message.h"

#include <cstring>
#include <map>
#include <memory>

#include "core/base/debuglog.h"

namespace TS50 {

namespace {

const char* const kMessageMetatable = "vtMessageMetatable";

// Main thread only, like every window.
struct TWindowRegistry {
    std::map<TWindowId, TWindow*> byId;
    std::map<const TWindow*, TWindowId> byWindow;
    TWindowId lastId = kNoWindowId;
};

TWindowRegistry& Registry() {
    static TWindowRegistry registry;
    return registry;
}

// The slot of a message object; null for any other value (Lua code may call the metamethods on anything).
TMessage** MessageSlot(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return nullptr;
    luaL_getmetatable(L, kMessageMetatable);
    const bool isMessage = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return isMessage ? static_cast<TMessage**>(lua_touserdata(L, index)) : nullptr;
}

int MessageGc(lua_State* L) {
    TMessage** slot = MessageSlot(L, 1);
    if (slot && *slot) {
        delete *slot;
        *slot = nullptr;
    }
    return 0;
}

int MessageIndex(lua_State* L) {
    TMessage* message = ToMessage(L, 1);
    const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "";
    if (message && std::strcmp(key, "type") == 0) {
        lua_pushnumber(L, message->GetKind());
    } else if (message && std::strcmp(key, "name") == 0) {
        LuaPushString(L, message->GetName());
    } else {
        lua_pushnil(L);
    }
    return 1;
}

void PushMessageMetatable(lua_State* L) {
    if (luaL_newmetatable(L, kMessageMetatable)) {
        lua_pushcfunction(L, MessageGc);
        lua_setfield(L, -2, "__gc");
        lua_pushcfunction(L, MessageIndex);
        lua_setfield(L, -2, "__index");
        // Closed to scripts: a finaliser of theirs would run with the count hook off.
        lua_pushboolean(L, 0);
        lua_setfield(L, -2, "__metatable");
    }
}

}  // namespace

TWindowId RegisterMessageWindow(TWindow* window) {
    if (!window) return kNoWindowId;
    TWindowRegistry& r = Registry();
    UnregisterMessageWindow(window);
    const TWindowId id = ++r.lastId;
    r.byId[id] = window;
    r.byWindow[window] = id;
    return id;
}

void UnregisterMessageWindow(TWindow* window) {
    TWindowRegistry& r = Registry();
    const auto found = r.byWindow.find(window);
    if (found == r.byWindow.end()) return;
    r.byId.erase(found->second);
    r.byWindow.erase(found);
}

TWindow* FindMessageWindow(TWindowId id) {
    const TWindowRegistry& r = Registry();
    const auto found = r.byId.find(id);
    return found == r.byId.end() ? nullptr : found->second;
}

TWindowId GetMessageWindowId(const TWindow* window) {
    const TWindowRegistry& r = Registry();
    const auto found = r.byWindow.find(window);
    return found == r.byWindow.end() ? kNoWindowId : found->second;
}

TMessage* TMessage::CreateEmpty() { return new TMessage(kGeneric, TString()); }

TMessage::TMessage(std::int32_t kind, const TString& name, TWindow* window)
    : mKind(kind), mName(name), mWindowId(GetMessageWindowId(window)) {}

TMessage::~TMessage() = default;

TWindow* TMessage::GetWindow() const { return mWindowId == kNoWindowId ? nullptr : FindMessageWindow(mWindowId); }

bool TMessage::IsWindowGone() const { return mWindowId != kNoWindowId && !FindMessageWindow(mWindowId); }

TLuaMessageWrapper::TLuaMessageWrapper(lua_State* L) : TMessage(kGeneric, TString()), mLuaObject(L) {
    TLuaStackGuard guard(L);
    mLuaObject.PushOn(L);
    if (const TMessage* source = ToMessage(L, -1)) {
        mKind = source->GetKind();
        mName = source->GetName();
        mWindowId = source->GetWindowId();
    } else {
        DebugOut("TLuaMessageWrapper: the value is not a message object");
    }
}

TLuaMessageWrapper::~TLuaMessageWrapper() = default;

TMessage* TLuaMessageWrapper::GetInnerMessage() const {
    lua_State* L = mLuaObject.GetLuaState();
    TLuaStackGuard guard(L);
    mLuaObject.PushOn(L);
    return ToMessage(L, -1);
}

void PushMessage(lua_State* L, TMessage* message) {
    if (!message) {
        lua_pushnil(L);
        return;
    }
    if (auto* wrapper = CheckedCast<TLuaMessageWrapper>(message)) {
        wrapper->PushLuaObject(L);
        delete wrapper;
        return;
    }
    // Freed here if Lua refuses the memory of its handle (a run past its budget): nothing owns it yet.
    std::unique_ptr<TMessage> owned(message);
    PushMessageMetatable(L);
    // The handle is as large as what the message holds, so that the run's memory budget and the collector's pace
    // count the native memory a script keeps or drops through it.
    const std::size_t held = sizeof(TMessage) + static_cast<std::size_t>(message->GetName().ByteLength());
    auto* slot = static_cast<TMessage**>(lua_newuserdata(L, sizeof(TMessage*) + held));
    *slot = owned.release();
    lua_insert(L, -2);
    lua_setmetatable(L, -2);
}

TMessage* ToMessage(lua_State* L, int index) {
    TMessage** slot = MessageSlot(L, index);
    return slot ? *slot : nullptr;
}

}  // namespace TS50
