/*
 * Checks messages on their way between C++ and Lua, and the window handles they carry. PushMessage
 * turns a message into a Lua object that the collector deletes, and a TLuaMessageWrapper takes
 * such an object off the Lua stack so that it can travel as a native message and be pushed again.
 * A message remembers its window by a registered id instead of by address, so it can tell that the
 * window has gone. The registry is shared by all tests in the process, so a test takes out the
 * windows it registered.
 */
#include "core/window/message.h"

#include <gtest/gtest.h>

#include "core/script/script.h"
#include "tests/core/script/scripttestsupport.h"

namespace message_test {

using namespace TS50;

// Counts its deletions, to show that Lua's collector deletes each message exactly once.
class CountedMessage : public TMessage {
public:
    CountedMessage(int kind, const char* name, int* deletions) : TMessage(kind, name), mDeletions(deletions) {}
    ~CountedMessage() override { ++*mDeletions; }

private:
    // Not owned: the counter must outlive the message. The tests' counter is a local variable
    // while the Lua state belongs to the fixture, so messages must be collected before the test
    // body ends.
    int* mDeletions;
};

// A stand-in for a window: the registry only keeps the address and never dereferences it.
TWindow* FakeWindow(void* storage) { return reinterpret_cast<TWindow*>(storage); }

using MessageTest = script_test::ScriptTest;

TEST_F(MessageTest, LuaObjectShowsTypeAndNameOnly) {
    PushMessage(L(), new TMessage(TMessage::kButtonPress, "okButton"));
    lua_setglobal(L(), "msg");
    const struct {
        const char* expression;
        const char* value;
    } cases[] = {{"msg.type", "3"},  {"msg.name", "okButton"}, {"msg.window", "nil"},
                 {"msg.foo", "nil"}, {"msg[1]", "nil"},        {"pcall(function() msg.type = 1 end)", "false"}};
    // Reading an unknown key gives nil without an error, whereas assigning to a field raises one,
    // which pcall turns into false.
    for (const auto& c : cases) EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
}

TEST_F(MessageTest, CollectorDeletesEachMessageOnce) {
    int deletions = 0;
    PushMessage(L(), new CountedMessage(TMessage::kGeneric, "a", &deletions));
    lua_setglobal(L(), "a");
    PushMessage(L(), new CountedMessage(TMessage::kGeneric, "b", &deletions));
    lua_pop(L(), 1);
    // Only "b" has no reference left after the pop; "a" is still held by its global, so the count
    // is 1 and not 2.
    lua_gc(L(), LUA_GCCOLLECT, 0);
    EXPECT_EQ(deletions, 1);
    Run("a = nil");
    lua_gc(L(), LUA_GCCOLLECT, 0);
    // The second collection finds nothing new; a message deleted twice would bring the count to 3.
    lua_gc(L(), LUA_GCCOLLECT, 0);
    EXPECT_EQ(deletions, 2);
}

TEST_F(MessageTest, MessagePostedFromLuaComesBackAsTheSameObject) {
    PushMessage(L(), new TMessage(TMessage::kUserMessageBase + 1, "custom"));
    lua_setglobal(L(), "sent");
    lua_getglobal(L(), "sent");
    // The constructor takes the object from the top of the stack and pops it, which the empty
    // stack below confirms. Kind and name are those of the wrapped message, 1000 + 1 = 1001, but
    // the class name is the wrapper's own.
    auto* wrapper = new TLuaMessageWrapper(L());
    EXPECT_EQ(lua_gettop(L()), 0);
    EXPECT_EQ(wrapper->GetKind(), 1001);
    EXPECT_STREQ(wrapper->GetName().CStr(), "custom");
    EXPECT_TRUE(wrapper->IsKindOf(TMessage::ClassId()));
    EXPECT_STREQ(wrapper->GetClassName(), "TLuaMessageWrapper");

    // The native side lets go of its copy; the wrapper keeps the Lua object alive meanwhile.
    Run("sentName = sent.name; sent = nil");
    // With the global gone, the wrapper holds the last reference; if it held none, this collection
    // would delete the message before it is pushed back.
    lua_gc(L(), LUA_GCCOLLECT, 0);
    PushMessage(L(), wrapper);
    lua_setglobal(L(), "received");
    EXPECT_EQ(Eval("received.name == sentName"), "true");

    // The part above could compare only names, as its global had to go. Here "keep" stays, so the
    // object that returns can be compared with the original itself.
    PushMessage(L(), new TMessage(TMessage::kGeneric, "x"));
    lua_setglobal(L(), "first");
    Run("keep = first");
    lua_getglobal(L(), "first");
    PushMessage(L(), new TLuaMessageWrapper(L()));
    lua_setglobal(L(), "again");
    EXPECT_EQ(Eval("again == keep"), "true");
}

TEST_F(MessageTest, ToMessageAcceptsOnlyMessageObjects) {
    auto* message = new TMessage(TMessage::kGeneric, "m");
    PushMessage(L(), message);
    EXPECT_EQ(ToMessage(L(), -1), message);
    lua_pushnil(L());
    EXPECT_EQ(ToMessage(L(), -1), nullptr);
    // A userdata as large as a pointer but without the message type, and with contents nobody has
    // set: it has to be turned down by its type, before its bytes are read as an address.
    lua_newuserdata(L(), sizeof(void*));
    EXPECT_EQ(ToMessage(L(), -1), nullptr);
    lua_newtable(L());
    EXPECT_EQ(ToMessage(L(), -1), nullptr);
    // A wrapper made of something else is an empty generic message, not a crash.
    TLuaMessageWrapper fromTable(L());
    EXPECT_EQ(fromTable.GetKind(), TMessage::kGeneric);
    EXPECT_TRUE(fromTable.GetName().IsEmpty());
    lua_settop(L(), 0);
}

TEST(MessageWindowTest, DeletedWindowResolvesToNothing) {
    int windowA = 0, windowB = 0;
    TWindow* a = FakeWindow(&windowA);
    const TWindowId id = RegisterMessageWindow(a);
    ASSERT_NE(id, kNoWindowId);
    // The id is looked up when the message is made, so the window has to be registered before this
    // line.
    TMessage message(TMessage::kCloseWindow, "a", a);
    EXPECT_EQ(message.GetWindow(), a);
    EXPECT_FALSE(message.IsWindowGone());

    UnregisterMessageWindow(a);
    EXPECT_EQ(message.GetWindow(), nullptr);
    EXPECT_TRUE(message.IsWindowGone());
    // A new window at the same address is a different window for old messages.
    EXPECT_NE(RegisterMessageWindow(a), id);
    // The address is registered again by now, so this is null only because the message goes by its
    // old id.
    EXPECT_EQ(message.GetWindow(), nullptr);

    // A window that was never registered gives the message no id, and that does not count as gone:
    // gone means an id that no longer leads to a window.
    TMessage unregistered(TMessage::kGeneric, "b", FakeWindow(&windowB));
    EXPECT_EQ(unregistered.GetWindowId(), kNoWindowId);
    EXPECT_FALSE(unregistered.IsWindowGone());
    // Removes the second registration; the address is that of a local variable and may be used
    // again by a later test.
    UnregisterMessageWindow(a);
}

TEST(MessageWindowTest, LuaCopyKeepsTheWindowHandle) {
    int windowA = 0;
    TWindow* a = FakeWindow(&windowA);
    RegisterMessageWindow(a);
    TScript script;
    lua_State* L = script.GetLuaState();
    PushMessage(L, new TMessage(TMessage::kCloseWindow, "a", a));
    // Declared after the script and therefore destroyed before it, while the Lua state that holds
    // its object is still open.
    TLuaMessageWrapper posted(L);
    EXPECT_EQ(posted.GetWindow(), a);
    UnregisterMessageWindow(a);
    EXPECT_TRUE(posted.IsWindowGone());
}

TEST(MessageClassTest, ClassIdentity) {
    TMessage plain(TMessage::kGeneric, "");
    EXPECT_STREQ(plain.GetClassName(), "TMessage");
    // Kinship goes one way: the wrapper above is a TMessage, but a plain message is no wrapper,
    // and CheckedCast then answers null.
    EXPECT_FALSE(plain.IsKindOf(TLuaMessageWrapper::ClassId()));
    std::unique_ptr<TMessage> empty(TMessage::CreateEmpty());
    EXPECT_EQ(empty->GetKind(), TMessage::kGeneric);
    EXPECT_EQ(CheckedCast<TLuaMessageWrapper>(empty.get()), nullptr);
}

}  // namespace message_test
