#pragma once

#include <cstdint>

#include "core/base/rtti.h"
#include "core/base/tstring.h"
#include "core/script/luahandle.h"

namespace TS50 {

class TWindow;

// Windows are known to messages only by id. A window joins the registry for its lifetime (register when made,
// unregister when destroyed); a message resolves its id when it is delivered, so a message about a window that
// has been deleted meanwhile finds no window instead of a dangling pointer. Ids are never reused.
using TWindowId = std::uint32_t;
constexpr TWindowId kNoWindowId = 0;

// Gives the window a new id (a window registered again gets a fresh one); kNoWindowId for null.
TWindowId RegisterMessageWindow(TWindow* window);
// Withdraws the window's id; messages holding it resolve to null from now on.
void UnregisterMessageWindow(TWindow* window);
// The live window of the id; null when the id is unknown or withdrawn.
TWindow* FindMessageWindow(TWindowId id);
// The window's current id; kNoWindowId when it is not registered.
TWindowId GetMessageWindowId(const TWindow* window);

// A window message: a kind, what it is about, and the window it concerns. Owned by whoever holds it: the window
// manager's queue, the window that consumes it, or Lua once pushed as a message object.
class TMessage {
    TS_DECLARE_ROOT_CLASS_FACTORY(TMessage, CreateEmpty)

public:
    enum : std::int32_t {
        kGeneric = 0,
        kCloseWindow = 1,
        kDefaultAction = 2,
        kButtonPress = 3,
        kPressAnyKey = 4,
        kQuitNow = 5,
        kModalClosed = 6,
        kTextEditChanged = 7,
        kCommandOnly = 8,
        kSliderValChanged = 9,
        kSliderMouseUp = 10,
        kSliderPageUp = 11,
        kSliderPageDown = 12,
        kLowMemoryWarning = 13,
        kUserMessageBase = 1000,
    };

    // The factory behind the class id: an empty generic message, owned by the caller.
    static TMessage* CreateEmpty();

    // The window is kept by its registry id; an unregistered window counts as none.
    TMessage(std::int32_t kind, const TString& name, TWindow* window = nullptr);
    virtual ~TMessage();
    TMessage(const TMessage&) = delete;
    TMessage& operator=(const TMessage&) = delete;

    std::int32_t GetKind() const { return mKind; }
    const TString& GetName() const { return mName; }
    TWindowId GetWindowId() const { return mWindowId; }
    // The window the message concerns, resolved now: null when it has none or the window is gone.
    TWindow* GetWindow() const;
    // True when the message concerned a window that no longer exists; delivery then has nowhere to start.
    bool IsWindowGone() const;
    // Points the message at another window (null: none); deletion redirects queued messages this way.
    void SetWindow(TWindow* window) { mWindowId = GetMessageWindowId(window); }

protected:
    std::int32_t mKind;
    TString mName;
    TWindowId mWindowId;
};

// A message that Lua made and posted: kind, name and window copied from the native message inside the Lua
// object, which the wrapper keeps alive so that the very same object goes back to Lua.
class TLuaMessageWrapper : public TMessage {
    TS_DECLARE_CLASS(TLuaMessageWrapper, TMessage)

public:
    // Consumes the value on the stack top. A value that is not a message object gives an empty generic message
    // and a log line.
    explicit TLuaMessageWrapper(lua_State* L);
    ~TLuaMessageWrapper() override;

    // Pushes the Lua object the wrapper was made from.
    void PushLuaObject(lua_State* L) const { mLuaObject.PushOn(L); }
    // The native message inside the Lua object (owned by Lua); null when the object held none.
    TMessage* GetInnerMessage() const;

private:
    TLuaMessage mLuaObject;
};

// Pushes the message to Lua, which owns it from then on (and deletes it when Lua refuses the memory of its handle,
// which is counted as large as what the message holds); null pushes nil. A TLuaMessageWrapper gives back the Lua
// object it was made from and is deleted, so a message keeps its identity on its way through the engine.
void PushMessage(lua_State* L, TMessage* message);
// The message inside the Lua message object at the index; null for nil and for anything that is not a message
// object.
TMessage* ToMessage(lua_State* L, int index);

}  // namespace TS50
