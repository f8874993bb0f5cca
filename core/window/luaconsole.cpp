#include "core/window/luaconsole.h"

#include "core/base/settings.h"
#include "core/render/renderer.h"
#include "core/window/windowmanager.h"
#include "core/window/windowscript.h"

namespace TS50 {

namespace {

const char kRedirection[] =
    "local oldDebugOut = DebugOut; function DebugOut( out ) p(out); oldDebugOut(out); end;"
    "local oldALERT = _ALERT; function _ALERT( out ) p(out); oldALERT(out); end;"
    "local oldLEM= LuaErrorMessage; function LuaErrorMessage( out ) p(out); if oldLEM then oldLEM(out); end; end;";

}  // namespace

void TLuaConsoleWindow::Draw() { TRenderer::Instance()->FillRect(GetClientRect(), TColor(0, 0, 0, 0.5f), nullptr); }

TLuaConsole::~TLuaConsole() = default;

TLuaConsole& GetLuaConsole() {
    static TLuaConsole console;
    return console;
}

bool TLuaConsole::IsCheatMode() {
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
    mLines.assign(1, "test");

    TWindowScript* script = manager->GetScript();
    mScript = script;
    mBindings.Bind(*script, "print", this, &TLuaConsole::Print);
    mBindings.Bind(*script, "p", this, &TLuaConsole::Print);
    script->DoLuaString(kRedirection);
}

void TLuaConsole::AddText(const TString& text) {
    std::int32_t start = 0;
    for (;;) {
        const std::int32_t end = text.FindChar('\n', TStringFlags(), start);
        if (end == TString::kNotFound) {
            if (mLines.empty()) mLines.emplace_back();
            mLines.back() += text.Substring(start);
            break;
        }
        if (mLines.empty()) mLines.emplace_back();
        mLines.back() += text.Substring(start, end - start);
        mLines.emplace_back();
        start = end + 1;
    }
    while (mLines.size() > kMaxLines) mLines.pop_front();
}

int TLuaConsole::Print(lua_State* L) {
    TString text("\n");
    const int count = lua_gettop(L);
    for (int i = 1; i <= count; ++i) {
        const int type = lua_type(L, i);
        if (type == LUA_TTABLE) {
            lua_getglobal(L, "DumpTable");
            lua_pushvalue(L, i);
            lua_pcall(L, 1, 0, 0);
            continue;
        }
        if (type != LUA_TSTRING && type != LUA_TNUMBER) continue;
        if (text.Length() > 1) text += " ";
        text += LuaToString(L, i);
    }
    AddText(text);
    if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
    return 0;
}

void TLuaConsole::Toggle() {
    TWindowManager* manager = GetWindowManager();
    TWindow* window = Window();
    mShown = !mShown;
    if (manager) {
        if (mShown) {
            mSavedFocus = GetMessageWindowId(manager->GetFocus());
            manager->SetFocus(window);
        } else {
            manager->SetFocus(FindMessageWindow(mSavedFocus));
            mSavedFocus = kNoWindowId;
        }
    }
    if (window) window->SetVisible(mShown);
}

void TLuaConsole::RunTypedLine() {
    TString line = mTyped;
    mTyped = TString();
    AddText(TString("\n") + line);
    if (line.GetChar(0) == '=') line = TString("p(") + line.Substring(1) + ")";
    TWindowManager* manager = GetWindowManager();
    if (manager && manager->GetScript() == mScript && mScript) mScript->DoLuaString(line);
}

bool TLuaConsole::OnEvent(const TEngineEvent& event) {
    if (!IsCheatMode() || mWindow == kNoWindowId) return false;
    if (event.kind == kEventKeyDown && event.code == kKeyF1 + 3 && !(event.modifiers & kModAlt)) {
        Toggle();
        return true;
    }
    if (!mShown) return false;
    switch (event.kind) {
        case kEventLeftButtonDown:
        case kEventLeftButtonUp:
        case kEventMouseMove:
            return true;
        case kEventCharacter:
            // The console edits its one line itself.
            if (event.code == kKeyEnter) {
                RunTypedLine();
            } else if (event.code == kKeyBackspace) {
                if (mTyped.Length() > 0) mTyped.Erase(-1, 1);
            } else if (event.code >= 32) {
                mTyped.AppendChar(static_cast<std::uint32_t>(event.code));
            }
            return true;
        default:
            return false;
    }
}

}  // namespace TS50
