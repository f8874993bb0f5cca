#pragma once

#include <deque>
#include <memory>

#include "core/base/tstring.h"
#include "core/script/luabind.h"
#include "core/system/engineevent.h"
#include "core/window/message.h"
#include "core/window/modalwindow.h"

namespace TS50 {

class TScript;
class TTextEdit;
class TTextGraphic;

// The console's window: a half-transparent black panel over the screen with the console's text, kept among the
// top-level windows. The text is laid out when it is next drawn, scrolled so that its last page shows.
class TLuaConsoleWindow : public TModalWindow {
public:
    TLuaConsoleWindow();
    ~TLuaConsoleWindow() override;
    void Draw() override;
    // The lines shown, shared with the console, which calls MarkChanged after changing them.
    void ShowLines(std::shared_ptr<const std::deque<TString>> lines);
    void MarkChanged() { mChanged = true; }
    // The text graphic, laid out with the latest lines.
    TTextGraphic& GetGraphic();

private:
    std::unique_ptr<TTextGraphic> mGraphic;
    std::shared_ptr<const std::deque<TString>> mLines;
    bool mChanged = false;
};

// A developer tool of cheat mode ("cheatmode" on): a panel that shows what scripts print, trace and report as
// errors, with one line in which Lua typed by the developer runs in the window script. F4 shows and hides it;
// while shown it takes the clicks and the typing. It keeps the last kMaxLines lines. Main thread only.
class TLuaConsole {
public:
    static constexpr std::size_t kMaxLines = 500;

    TLuaConsole() = default;
    virtual ~TLuaConsole();
    TLuaConsole(const TLuaConsole&) = delete;
    TLuaConsole& operator=(const TLuaConsole&) = delete;

    // Makes the hidden console window and routes the window script's print, p, DebugOut, _ALERT and
    // LuaErrorMessage into it. Nothing outside cheat mode.
    void CreateWindow(int width, int height);
    // Offered every event before the window manager; true when the console took it.
    bool OnEvent(const TEngineEvent& event);
    void Shutdown() {}

    bool IsShown() const { return mShown; }
    const std::deque<TString>& GetLines() const { return *mLines; }
    // The line being typed in the console's line editor.
    TString GetTypedLine() const;

private:
    bool IsCheatMode();
    TLuaConsoleWindow* Window() const;
    TTextEdit* Edit() const;
    void Toggle();
    void RunTypedLine();
    void AddText(const TString& text);
    int Print(lua_State* L);

    int mCheatMode = -1;  // read once: -1 not yet
    TWindowId mWindow = kNoWindowId;
    bool mShown = false;
    TScript* mScript = nullptr;
    TWindowId mSavedFocus = kNoWindowId;
    TWindowId mEdit = kNoWindowId;
    std::shared_ptr<std::deque<TString>> mLines = std::make_shared<std::deque<TString>>();
    TLuaBindings mBindings;
};

// The program's console.
TLuaConsole& GetLuaConsole();

}  // namespace TS50
