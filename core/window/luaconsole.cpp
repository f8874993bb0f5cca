/*
 * Shows script output in a panel and runs typed Lua lines. Print and RunTypedLine put text into a
 * shared deque of lines through AddText, which marks the window as changed; the window lays the
 * text out again at its next Draw. CreateWindow has to run first, as it makes the window and line
 * editor and binds the script functions. Windows are remembered by id and looked up at each use,
 * so callers check for null. OnEvent switches the panel and decides which events go no further.
 */
#include "core/window/luaconsole.h"

#include "core/base/settings.h"
#include "core/render/drawspec.h"
#include "core/render/renderer.h"
#include "core/text/textgraphic.h"
#include "core/window/text.h"
#include "core/window/windowmanager.h"
#include "core/window/windowscript.h"

namespace TS50 {

namespace {

// Each wrapper keeps the old function in a local, prints through p and then calls the old one.
// Running this twice in one Lua state would nest the wrappers and print each message twice.
const char kRedirection[] =
    "local oldDebugOut = DebugOut; function DebugOut( out ) p(out); oldDebugOut(out); end;"
    "local oldALERT = _ALERT; function _ALERT( out ) p(out); oldALERT(out); end;"
    "local oldLEM= LuaErrorMessage; function LuaErrorMessage( out ) p(out); if oldLEM then oldLEM(out); end; end;";

// The 20 and the 18 here repeat kEditHeight and kFontSize, and CreateWindow finds the editor by
// the name 'editfield'; change them together.
const char kLineEditor[] =
    "MakeDialog{\tTextEdit{\t\tx=0;y=kMax-20;w=kMax;h=kMax;\t\tutf8=true;\t\tlength=128;\t\tname='editfield';"
    "\t\tfont={ '__DEFAULT', 18, Color(255,255,255,255) };\t};};";
constexpr int kFontSize = 18;
constexpr int kEditHeight = 20;

}  // namespace

TLuaConsoleWindow::TLuaConsoleWindow() = default;
TLuaConsoleWindow::~TLuaConsoleWindow() = default;

void TLuaConsoleWindow::ShowLines(std::shared_ptr<const std::deque<TString>> lines) {
    mLines = std::move(lines);
    mChanged = true;
}

TTextGraphic& TLuaConsoleWindow::GetGraphic() {
    const int width = GetWidth() > 0 ? GetWidth() : 1;
    // Leaves room for the line editor: a window 480 high gives 460 for text. The size is read for
    // the graphic when it is first made, so the window should have its size before the first draw.
    const int height = GetHeight() > kEditHeight ? GetHeight() - kEditHeight : 1;
    if (!mGraphic) {
        mGraphic.reset(TTextGraphic::Create(TString(), width, height, 0, "__DEFAULT", kFontSize, TColor(1, 1, 1, 1)));
    }
    if (mChanged) {
        mChanged = false;
        // Laid out only when drawn: scripts may print thousands of lines between two frames.
        TString text;
        if (mLines) {
            for (const TString& line : *mLines) {
                if (text.IsNotEmpty()) text += "\n";
                // Printed text may contain markup characters; escaping shows them as they are.
                text += TText::EscapeMarkup(line);
            }
        }
        mGraphic->SetText(text);
        mGraphic->firstVisibleLine = static_cast<float>(mGraphic->GetLastPageFirstLine(1.0f));
    }
    return *mGraphic;
}

void TLuaConsoleWindow::Draw() {
    TRenderer* renderer = TRenderer::Instance();
    renderer->FillRect(GetClientRect(), TColor(0, 0, 0, 0.5f), nullptr);
    TTextGraphic& graphic = GetGraphic();
    TBegin2dGuard block(renderer->Begin2d());
    graphic.Draw(TVec2(0.0f, 0.0f), GetHeight() - kEditHeight, 1.0f, 1.0f, nullptr);
}

// The unchecked cast relies on mWindow being set in CreateWindow alone, from a TLuaConsoleWindow.
TLuaConsoleWindow* TLuaConsole::Window() const { return static_cast<TLuaConsoleWindow*>(FindMessageWindow(mWindow)); }

TTextEdit* TLuaConsole::Edit() const { return CheckedCast<TTextEdit>(FindMessageWindow(mEdit)); }

TString TLuaConsole::GetTypedLine() const {
    TTextEdit* edit = Edit();
    return edit ? edit->GetText() : TString();
}

TLuaConsole::~TLuaConsole() = default;

TLuaConsole& GetLuaConsole() {
    static TLuaConsole console;
    return console;
}

bool TLuaConsole::IsCheatMode() {
    // The setting is read on the first call and kept, so a later change has no effect on this run.
    if (mCheatMode < 0) mCheatMode = GetSettingBool("cheatmode") ? 1 : 0;
    return mCheatMode == 1;
}

void TLuaConsole::CreateWindow(int width, int height) {
    TWindowManager* manager = GetWindowManager();
    if (!IsCheatMode() || !manager || !manager->GetScript()) return;
    auto* window = new TLuaConsoleWindow();
    window->SetName("_luaconsole_");
    manager->AddTopLevelWindow(window);
    window->SetVisible(false);
    window->SetSize(width, height);
    mWindow = GetMessageWindowId(window);
    // Changes the deque in place: the window shares this same object, so putting a new deque into
    // mLines would leave the window showing the old one.
    mLines->assign(1, "test");
    window->ShowLines(mLines);

    manager->RunScriptWithWindow(window, kLineEditor);
    if (auto* edit = CheckedCast<TTextEdit>(window->FindChild("editfield", -1))) {
        mEdit = GetMessageWindowId(edit);
        window->SetFocusWindow(edit);
    }

    TWindowScript* script = manager->GetScript();
    mScript = script;
    mBindings.Bind(*script, "print", this, &TLuaConsole::Print);
    mBindings.Bind(*script, "p", this, &TLuaConsole::Print);
    script->DoLuaString(kRedirection);
}

// Text continues the last line until a newline starts another. With "x" as the last line, adding
// "\nab\ncd" leaves "x", "ab", "cd".
void TLuaConsole::AddText(const TString& text) {
    std::int32_t start = 0;
    for (;;) {
        const std::int32_t end = text.FindChar('\n', TStringFlags(), start);
        if (end == TString::kNotFound) {
            if (mLines->empty()) mLines->emplace_back();
            mLines->back() += text.Substring(start);
            break;
        }
        if (mLines->empty()) mLines->emplace_back();
        mLines->back() += text.Substring(start, end - start);
        mLines->emplace_back();
        start = end + 1;
    }
    while (mLines->size() > kMaxLines) mLines->pop_front();
    if (TLuaConsoleWindow* window = Window()) window->MarkChanged();
}

int TLuaConsole::Print(lua_State* L) {
    // The leading newline starts each call on its own line, and a length above 1 means that a
    // value is already there: print("a", 2) adds "\na 2". Values other than strings, numbers and
    // tables are skipped.
    TString text("\n");
    const int count = lua_gettop(L);
    for (int i = 1; i <= count; ++i) {
        const int type = lua_type(L, i);
        if (type == LUA_TTABLE) {
            LuaRawGetGlobal(L, "DumpTable");
            lua_pushvalue(L, i);
            // A failing call leaves its error message on the stack above the arguments; count was
            // taken before the loop, so it is not printed.
            lua_pcall(L, 1, 0, 0);
            continue;
        }
        if (type != LUA_TSTRING && type != LUA_TNUMBER) continue;
        if (text.Length() > 1) text += " ";
        text += LuaToString(L, i);
    }
    AddText(text);
    InvalidateWindows();
    return 0;
}

void TLuaConsole::Toggle() {
    TWindowManager* manager = GetWindowManager();
    TWindow* window = Window();
    mShown = !mShown;
    if (manager) {
        if (mShown) {
            // Keeps an id, not a pointer, because the focused window may be closed while the
            // console is shown.
            mSavedFocus = GetMessageWindowId(manager->GetFocus());
            manager->SetFocus(Edit() ? static_cast<TWindow*>(Edit()) : window);
        } else {
            manager->SetFocus(FindMessageWindow(mSavedFocus));
            mSavedFocus = kNoWindowId;
        }
    }
    if (window) window->SetVisible(mShown);
}

void TLuaConsole::RunTypedLine() {
    TTextEdit* edit = Edit();
    if (!edit) return;
    TString line = edit->GetText();
    edit->SetText(TString());
    AddText(TString("\n") + line);
    // Shorthand for printing a value: "=1+2" runs as p(1+2). The echo above shows the line as
    // typed.
    if (line.GetChar(0) == '=') line = TString("p(") + line.Substring(1) + ")";
    TWindowManager* manager = GetWindowManager();
    // Runs the line only while the manager still has the script that CreateWindow set up.
    if (manager && manager->GetScript() == mScript && mScript) mScript->DoLuaString(line);
}

bool TLuaConsole::OnEvent(const TEngineEvent& event) {
    if (!IsCheatMode() || mWindow == kNoWindowId) return false;
    // Tested before mShown, so that F4 can also open the hidden console. With Alt held the key is
    // passed on.
    if (event.kind == kEventKeyDown && event.code == kKeyF1 + 3 && !(event.modifiers & kModAlt)) {
        Toggle();
        return true;
    }
    if (!mShown) return false;
    switch (event.kind) {
        case kEventLeftButtonDown:
        case kEventLeftButtonUp:
        case kEventMouseMove:
            // Taken without being used, so that the windows under the panel do not react to the
            // mouse.
            return true;
        case kEventCharacter:
            // Everything else typed goes on to the line editor, which has the focus.
            if (event.code != kKeyEnter) return false;
            RunTypedLine();
            return true;
        default:
            return false;
    }
}

}  // namespace TS50
