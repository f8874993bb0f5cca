#include "core/window/windowscript.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "core/base/debuglog.h"
#include "core/base/settings.h"
#include "core/online/flashhost.h"
#include "core/online/gamestate.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"
#include "core/script/assetloader.h"
#include "core/script/luabudget.h"
#include "core/sound/sound.h"
#include "core/sound/soundmanager.h"
#include "core/sprite/instance2d.h"
#include "core/system/platform.h"
#include "core/text/stringtable.h"
#include "core/window/button.h"
#include "core/window/image.h"
#include "core/window/modalwindow.h"
#include "core/window/slider.h"
#include "core/window/text.h"
#include "core/window/windowstyle.h"

namespace TS50 {

namespace {

TString LoaderKey(const TString& name, const TString& group) { return name + ":" + group; }

// What a loader kept under its key holds natively beside the assets it keeps: its map entry, its own storage and
// the key's body.
std::int64_t LoaderHeldBytes(const TString& key) {
    constexpr std::int64_t kLoaderBytes = 1024;
    return kLoaderBytes + key.ByteLength();
}

// "_RunStopped": whether the run in progress was stopped by its budget.
int RunStopped(lua_State* L) {
    lua_pushboolean(L, TLuaBudget::WasStopped(L));
    return 1;
}

// What a window made from the description table at index keeps natively: its own storage, and at most a copy of
// each text the table gives (a name, a label, a picture's name).
std::int64_t HeldForWindow(lua_State* L, int index) {
    constexpr std::int64_t kWindowBytes = 1024;
    std::int64_t bytes = kWindowBytes, entries = 0;
    {
        TLuaStackGuard guard(L);
        lua_pushnil(L);
        while (lua_next(L, index) != 0) {
            if (lua_type(L, -1) == LUA_TSTRING) bytes += static_cast<std::int64_t>(lua_objlen(L, -1));
            lua_pop(L, 1);
            ++entries;
        }
    }
    TLuaBudget::Charge(L, entries);
    return bytes;
}

// The Lua error of a post the window manager refused: the script ends with it, as with any error of its own.
int RefusePost(lua_State* L, const char* binding) {
    return luaL_error(L, "%s: more than %d messages posted by scripts wait; the message is dropped", binding,
                      static_cast<int>(TWindowManager::kMostScriptMessages));
}

}  // namespace

TWindowScript::TWindowScript() {
    BindWindowApi();
    if (TGameState* state = GetGameState()) state->BindLua(*this);
    lua_State* L = GetOwnLuaState();
    {
        // Message objects find their metatable in the registry under the name the message code uses.
        TLuaStackGuard guard(L);
        PushMessage(L, new TMessage(TMessage::kGeneric, TString()));
    }
    {
        TLuaStackGuard guard(L);
        // Named as the engine's own code ("="): a budget's line names the script file that called into it.
        if (luaL_loadbufferx(L, kWindowLibrarySource, std::char_traits<char>::length(kWindowLibrarySource),
                             "=gScreenInit", "t") == 0) {
            int status;
            {
                TLuaRun run(L);
                status = lua_pcall(L, 0, 4, 0);
            }
            // The functions that get a stopped command's script back to its wait, and a stopped dialog's opener on.
            if (status == 0) {
                for (int i = 0; i < 4; ++i) TLuaBudget::Exempt(L);
            }
        }
    }
    DefineWidgetType("Slider", &TSlider::Create);
    DefineWidgetType("Bitmap", &TImage::Create);
    DefineWidgetType("Button", &TButton::Create);
    DefineWidgetType("Text", &TText::Create);
    DefineWidgetType("TextEdit", &TTextEdit::Create);
    InstallAnimationLua(*this);
    DefineWidgetType("Window", &TWindow::Create);
}

TWindowScript::~TWindowScript() {
    mMovie.reset();
    // The script may outlive the window manager at shutdown: nothing of it is touched here.
    mBindings.Unbind();
    lua_gc(GetOwnLuaState(), LUA_GCCOLLECT, 0);
    for (auto& entry : mLoaderMap) delete entry.second;
    mLoaderMap.clear();
    mLoaders.clear();
}

void TWindowScript::BindWindowApi() {
    TLuaBindings& b = mBindings;
    b.Bind(*this, "RandRange", this, &TWindowScript::RandRange);
    b.Bind(*this, "RandFloat", this, &TWindowScript::RandFloat);
    b.Bind(*this, "LoaderReset", this, &TWindowScript::LoaderReset);
    b.Bind(*this, "_Load", this, &TWindowScript::Load);
    b.Bind(*this, "_Unload", this, &TWindowScript::Unload);
    b.Bind(*this, "PostCreate", this, &TWindowScript::PostCreate);
    b.Bind(*this, "GetLabel", this, &TWindowScript::GetLabel);
    b.Bind(*this, "_RegisterHotkey", this, &TWindowScript::RegisterHotkey);
    b.Bind(*this, "SetLabel", this, &TWindowScript::SetLabel);
    b.Bind(*this, "TagHotKey", this, &TWindowScript::TagHotKey);
    b.Bind(*this, "_SetBitmap", this, &TWindowScript::SetBitmap);
    b.Bind(*this, "SetPosition", this, &TWindowScript::SetPositionOf);
    b.Bind(*this, "PlaySound", this, &TWindowScript::PlaySound);
    b.Bind(*this, "SetGroupVolume", this, &TWindowScript::SetGroupVolume);
    b.Bind(*this, "SetCommand", this, &TWindowScript::SetCommand);
    b.Bind(*this, "StripKeyFromLabel", this, &TWindowScript::StripKeyFromLabel);
    b.Bind(*this, "SetWindowName", this, &TWindowScript::SetWindowName);
    b.Bind(*this, "FillRect", this, &TWindowScript::FillRect);
    b.Bind(*this, "GetTimer", this, &TWindowScript::GetTimer);
    b.Bind(*this, "GetConfig", this, &TWindowScript::GetConfig);
    b.Bind(*this, "IsEnabled", this, &TWindowScript::IsEnabled);
    b.Bind(*this, "DoSelectLayer", this, &TWindowScript::DoSelectLayer);
    b.Bind(*this, "SetWindowVisible", this, &TWindowScript::SetWindowVisible);
    b.Bind(*this, "GetButtonToggleState", this, &TWindowScript::GetButtonToggleState);
    b.Bind(*this, "SetButtonToggleState", this, &TWindowScript::SetButtonToggleState);
    b.Bind(*this, "PopWindow", this, &TWindowScript::PopWindowFromLua);
    b.Bind(*this, "RealSetFocus", this, &TWindowScript::RealSetFocus);
    b.Bind(*this, "StringToClipboard", this, &TWindowScript::StringToClipboard);
    b.Bind(*this, "UpdateWindow", this, &TWindowScript::UpdateWindow);
    b.Bind(*this, "PushModal", this, &TWindowScript::PushModal);
    b.Bind(*this, "ClearModalChildren", this, &TWindowScript::ClearModalChildren);
    b.Bind(*this, "GetWindowDepth", this, &TWindowScript::GetWindowDepth);
    b.Bind(*this, "DoPopModal", this, &TWindowScript::DoPopModal);
    b.Bind(*this, "HandleGetMessage", this, &TWindowScript::HandleGetMessage);
    b.Bind(*this, "GenericCreate", this, &TWindowScript::GenericCreate);
    b.Bind(*this, "CreateNamedMessage", this, &TWindowScript::CreateNamedMessage);
    b.Bind(*this, "CreateCloseMessage", this, &TWindowScript::CreateCloseMessage);
    b.Bind(*this, "PostMessage", this, &TWindowScript::PostMessageFromLua);
    b.Bind(*this, "PostMessageToParent", this, &TWindowScript::PostMessageToParent);
    b.Bind(*this, "_GetString", this, &TWindowScript::GetString);
    b.Bind(*this, "_StartMovie", this, &TWindowScript::StartMovie);
    b.Bind(*this, "_IsMoviePlaying", this, &TWindowScript::IsMoviePlaying);
    b.Bind(*this, "IsMovieReady", this, &TWindowScript::IsMovieReady);
    b.Bind(*this, "StopMovie", this, &TWindowScript::StopMovie);
    b.Bind(*this, "_GetMovieVariable", this, &TWindowScript::GetMovieVariable);
    b.Bind(*this, "_SetMovieVariable", this, &TWindowScript::SetMovieVariable);
    b.Bind(*this, "ImageLoaded", this, &TWindowScript::ImageLoaded);
    b.Bind(*this, "DestroyWindow", this, &TWindowScript::DestroyWindow);
    b.Bind(*this, "DoFitToChildren", this, &TWindowScript::DoFitToChildren);
    b.Bind(*this, "_RunStopped", &RunStopped);
}

void TWindowScript::DefineWidgetType(const TString& typeName, TWindowFactory factory) {
    mWidgetTypes[typeName] = factory;
    // The constructor is made by a library function and stored through the API: a type name never becomes code.
    lua_State* L = GetOwnLuaState();
    TLuaStackGuard guard(L);
    LuaRawGetGlobal(L, "_MakeWidgetConstructor");
    if (!lua_isfunction(L, -1)) return;
    LuaPushString(L, typeName);
    TLuaRun run(L);
    if (lua_pcall(L, 1, 1, 0) != 0) return;
    LuaRawSetGlobal(L, typeName.CStr());
}

// ---- Window stack ---------------------------------------------------------------------------------------------

void TWindowScript::SetCurrentWindow(TWindow* window) {
    mWindowStack.clear();
    if (window) mWindowStack.push_back(GetMessageWindowId(window));
}

void TWindowScript::PushWindow(TWindow* window) { mWindowStack.push_back(GetMessageWindowId(window)); }

void TWindowScript::PopWindow() {
    if (mWindowStack.size() > 1) mWindowStack.pop_back();
}

TWindow* TWindowScript::GetCurrentWindow() const {
    return mWindowStack.empty() ? nullptr : FindMessageWindow(mWindowStack.back());
}

TModalWindow* TWindowScript::TopModal() const {
    TWindowManager* manager = GetWindowManager();
    return manager ? manager->GetTopModal() : nullptr;
}

TWindow* TWindowScript::FindInTopModal(const TString& name) const {
    TModalWindow* top = TopModal();
    return top ? top->FindChild(name, -1) : nullptr;
}

// ---- Coroutine protocol ---------------------------------------------------------------------------------------

int TWindowScript::InnermostTop() const {
    // Coroutine scripts make no coroutines of their own: the child is the innermost state.
    return lua_gettop(mChild ? mChild->GetOwnLuaState() : GetOwnLuaState());
}

int TWindowScript::HandleGetMessage(lua_State* L) {
    // Only the script's own coroutine is resumed with messages; any other state would wait for ever or corrupt
    // the protocol.
    if (!mChild || L != mChild->GetOwnLuaState()) {
        return luaL_error(L, "WaitForMessage: only the window script's coroutine can wait for messages");
    }
    // A missing or nil time-out waits for a message alone: the task is not woken every frame. Commands queued
    // while the script was busy (a command it ran may queue more) wake it on the next pass, as a time-out of 0
    // would: the wait takes them then, without a message having to come first.
    if (QueueLength(L, "gCommandQueue") > 0) {
        SetPeriod(0, kFromNow);
    } else if (lua_gettop(L) == 1 && lua_type(L, 1) == LUA_TNUMBER) {
        SetPeriod(TLuaArg<int>::Get(L, 1), kFromNow);
    } else {
        Stop();
    }
    mWaiting = kWaitInGetMessage;
    mYieldTop = lua_gettop(L);
    LuaRawGetGlobal(L, "gYieldResult");
    return lua_yield(L, 1);
}

int TWindowScript::QueueLength(lua_State* L, const char* queueName) {
    TLuaStackGuard guard(L);
    LuaRawGetGlobal(L, queueName);
    return lua_istable(L, -1) ? static_cast<int>(lua_objlen(L, -1)) : 0;
}

void TWindowScript::AppendToQueue(const char* queueName) {
    lua_State* L = GetOwnLuaState();
    LuaRawGetGlobal(L, queueName);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 2);
        return;
    }
    lua_insert(L, -2);
    lua_rawseti(L, -2, static_cast<int>(lua_objlen(L, -2)) + 1);
    lua_pop(L, 1);
}

void TWindowScript::OnScriptMessage(TMessage* message, TLuaFunction* command) {
    if (IsYielded() && mWaiting == kWaitInGetMessage && !IsOutsideCoroutine()) {
        lua_State* L = GetLuaState();
        if (message) {
            PushMessage(L, message);
        } else {
            PushMessage(L, new TMessage(TMessage::kCommandOnly, TString()));
        }
        int count = 1;
        if (command) {
            command->PushOn(L);
            delete command;
            ++count;
        }
        if (Resume(count) != LUA_YIELD) mWaiting = kWaitEnded;
        return;
    }
    lua_State* L = GetOwnLuaState();
    TLuaStackGuard guard(L);
    if (message) {
        PushMessage(L, message);
        AppendToQueue("gMessageQueue");
    }
    if (command) {
        command->PushOn(L);
        delete command;
        AppendToQueue("gCommandQueue");
    }
}

bool TWindowScript::InjectFunction() {
    lua_State* L = GetLuaState();
    if (mWaiting == kWaitInGetMessage && IsYielded() && InnermostTop() == mYieldTop) {
        lua_pushnil(L);
        lua_insert(L, -2);
        return Resume(2) == LUA_YIELD;
    }
    AppendToQueue("gCommandQueue");
    return true;
}

int TWindowScript::Resume(int argCount) {
    // Each deferred command the coroutine yields runs here and resumes it with its result, for as many as come: all
    // of it one run, so that a script yielding commands without end is stopped by its budget.
    TLuaRun run(GetOwnLuaState());
    bool toldStray = false;
    for (;;) {
        const int was = mWaiting;
        // Lua nesting too deeply through native calls cannot resume the coroutine: it stays as it was.
        const bool refused = TLuaNativeLevel::IsFull();
        if (mWaiting != kWaitEnded) mWaiting = kWaitResumed;
        const int status = TScript::Resume(argCount);
        if (refused) {
            mWaiting = was;
            return status;
        }
        mYieldTop = InnermostTop();
        if (status != LUA_YIELD) return status;
        lua_State* L = GetOwnLuaState();
        // Raw: this runs between runs, where a metamethod of the script's that raised would end the game.
        LuaRawGetGlobal(L, "gDeferredCommand");
        if (!lua_isfunction(L, -1)) {
            lua_pop(L, 1);
            // A yield that neither waits for a message nor hands a deferred command (a command's own
            // coroutine.yield) has nothing to wait for: it goes on at once, answered with nothing, so the dialog
            // the command belongs to goes on as well. Told once; a script yielding without end is stopped by the
            // budget of this run.
            if (mWaiting == kWaitInGetMessage || TLuaBudget::WasStopped(L)) return status;
            if (!std::exchange(toldStray, true)) {
                DebugOut("TWindowScript: the window script yielded without waiting for a message; it goes on at once");
            }
            argCount = 0;
            continue;
        }
        lua_pushnil(L);
        LuaRawSetGlobal(L, "gDeferredCommand");
        // The command runs outside the coroutine; its result is what the coroutine's Yield returns.
        if (CallLuaProtected(L, 0, 1) != 0) {
            lua_pop(L, 1);
            lua_pushnil(L);
        }
        argCount = 1;
    }
}

// ---- Bindings -------------------------------------------------------------------------------------------------

int TWindowScript::RandRange(int low, int high) {
    TPlatform* platform = GetPlatform();
    return platform ? platform->RandRange(low, high) : low;
}

float TWindowScript::RandFloat() {
    TPlatform* platform = GetPlatform();
    return platform ? platform->RandFloat() : 0.0f;
}

void TWindowScript::LoaderReset() {
    // Only this script holds its loaders: the assets they preloaded stay with whoever uses them.
    for (auto& entry : mLoaderMap) delete entry.second;
    mLoaderMap.clear();
    mLoaders.clear();
    mLoadersHeld.Release(mLoadersHeld.GetBytes());
}

void TWindowScript::Load(TString name, TString group) {
    const TString key = LoaderKey(name, group);
    auto found = mLoaderMap.find(key);
    if (found == mLoaderMap.end()) {
        // Refused by the script's budget, which stops the run with its line: no loader is made. The room for the
        // loader's own script is asked for too, so that the bound all scripts share stops this script rather than
        // the loader's with a line of its own.
        constexpr std::int64_t kLoaderRunBytes = std::int64_t{256} << 10;
        if (!mLoadersHeld.Hold(GetOwnLuaState(), LoaderHeldBytes(key) + kLoaderRunBytes)) return;
        mLoadersHeld.Release(kLoaderRunBytes);
        found = mLoaderMap.emplace(key, new TAssetLoader()).first;
        mLoaders.push_back(found->second);
    }
    TAssetLoader* loader = found->second;
    loader->Setup(name, group);
    loader->Start();
}

void TWindowScript::Unload(TString name, TString group) {
    const auto found = mLoaderMap.find(LoaderKey(name, group));
    if (found == mLoaderMap.end()) return;
    mLoaders.erase(std::remove(mLoaders.begin(), mLoaders.end(), found->second), mLoaders.end());
    delete found->second;
    mLoadersHeld.Release(LoaderHeldBytes(found->first));
    mLoaderMap.erase(found);
}

float TWindowScript::GetLoadProgress(bool yieldToLoader) const {
    if (mLoaders.empty()) return 1.0f;
    float sum = 0;
    for (TAssetLoader* loader : mLoaders) sum += loader->GetProgress(yieldToLoader);
    return sum / static_cast<float>(mLoaders.size());
}

int TWindowScript::PostCreate(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    TWindow* current = GetCurrentWindow();
    if (!current) return 0;
    lua_pushvalue(L, 1);
    TLuaTable table(L);
    TWindowStyle style(&table);
    current->PostChildrenInit(style);
    return 0;
}

TString TWindowScript::GetLabel(TString name) {
    if (!TopModal()) return TString();
    TWindow* window = FindInTopModal(name);
    if (!window) return name + "_is_not_found";
    if (auto* text = CheckedCast<TText>(window)) return text->GetText();
    if (auto* button = CheckedCast<TButton>(window)) return button->GetLabel();
    return name + "_is_not_a_TText_window_or_TButton";
}

void TWindowScript::RegisterHotkey(TString key, TString command) {
    if (TModalWindow* top = TopModal()) top->SetHotKey(key, command, GetOwnLuaState());
}

void TWindowScript::SetLabel(TString name, TString text) {
    TWindow* window = FindInTopModal(name);
    auto* textWindow = CheckedCast<TText>(window);
    auto* button = textWindow ? nullptr : CheckedCast<TButton>(window);
    if (!textWindow && !button) return;
    // The window keeps a copy of its text, held on the script's budget as the texts it was made with are.
    const auto length = [&] { return (textWindow ? textWindow->GetText() : button->GetLabel()).ByteLength(); };
    const std::int64_t before = length();
    const std::int64_t asked = text.ByteLength() - before;
    if (asked > 0 && !window->GetHeld().Hold(GetOwnLuaState(), asked)) return;
    if (textWindow) {
        textWindow->SetText(text);
    } else {
        button->SetLabel(text);
    }
    // A shorter text gives back the difference; one the window does not keep (a button without a label) holds none.
    const std::int64_t unused = std::max<std::int64_t>(asked, 0) - (length() - before);
    if (unused > 0) window->GetHeld().Release(unused);
}

void TWindowScript::SetBitmap(TString name, TString image, float scale) {
    if (auto* bitmap = CheckedCast<TImage>(FindInTopModal(name)))
        bitmap->SetImage(TTexture::Get(image, TAssetNameSource::kData), scale);
}

void TWindowScript::PlaySound(TString name) {
    if (std::shared_ptr<TSound> sound = TSound::Get(name, true, TAssetNameSource::kData)) sound->Play(false, 0.0f);
}

void TWindowScript::SetGroupVolume(int group, float volume) {
    if (std::isnan(volume)) return;
    if (TSoundManager* sound = TSoundManager::Instance()) sound->SetGroupVolume(group, volume);
}

int TWindowScript::SetCommand(lua_State* L) {
    luaL_checktype(L, 2, LUA_TFUNCTION);
    const TString name = LuaToString(L, 1);
    auto* button = CheckedCast<TButton>(FindInTopModal(name));
    if (!button) return 0;
    lua_pushvalue(L, 2);
    button->SetAction(new TButton::LuaAction(new TLuaFunction(L)));
    return 0;
}

TString TWindowScript::TagHotKey(TString key, TString label, TString) {
    if (key.IsEmpty()) return label;
    const std::int32_t at = label.FindChar(key.GetChar(-1), TStringFlags(TStringFlags::kIgnoreCase));
    if (at == TString::kNotFound) return label;
    return label.Substring(0, at) + "<u>" + label.Substring(at, 1) + "</u>" + label.Substring(at + 1);
}

int TWindowScript::StripKeyFromLabel(lua_State* L) {
    luaL_checkstring(L, 1);
    TString label = LuaToString(L, 1);
    TString key;
    const std::int32_t at = label.FindChar('&');
    if (at != TString::kNotFound) {
        const std::uint32_t c = label.GetChar(at + 1);
        if (c != 0 && c <= 127) key = TString("@") + TString(c);
        label.Erase(at, 1);
    }
    LuaPushString(L, label);
    LuaPushString(L, key);
    return 2;
}

void TWindowScript::SetPositionOf(TString name, int x, int y) {
    TWindow* window = FindInTopModal(name);
    if (!window) return;
    std::int32_t w = window->GetWidth(), h = window->GetHeight();
    window->ResolveLayoutValue(x, w, true, false, false);
    window->ResolveLayoutValue(y, h, false, false, false);
    window->SetPosition(x, y);
}

void TWindowScript::SetWindowName(TString name) {
    if (TWindow* current = GetCurrentWindow()) current->SetName(name);
}

int TWindowScript::FillRect(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_checktype(L, 2, LUA_TTABLE);
    int r[4];
    float c[4];
    for (int i = 0; i < 4; ++i) {
        lua_rawgeti(L, 1, i + 1);
        r[i] = TLuaArg<int>::Get(L, -1);
        lua_rawgeti(L, 2, i + 1);
        c[i] = static_cast<float>(lua_tonumber(L, -1));
        lua_pop(L, 2);
    }
    TRect rect(r[0], r[1], r[2], r[3]);
    TWindowManager* manager = GetWindowManager();
    if (manager && manager->GetScreen()) rect.Intersect(rect, manager->GetScreen()->GetScreenRect());
    TRenderer* renderer = TRenderer::Instance();
    renderer->PushClipRect(rect);
    renderer->FillRect(rect, TColor(c[0], c[1], c[2], c[3]), nullptr);
    renderer->PopClipRect();
    return 0;
}

double TWindowScript::GetTimer() {
    TPlatform* platform = GetPlatform();
    return platform ? platform->GetTime() : GetEngineTime();
}

TString TWindowScript::GetConfig(TString key, TString defaultValue) {
    // The data key stays out of Lua, and so out of the console and whatever a script logs.
    if (key == TString("encryptionkey")) {
        DebugOut("GetConfig: the data key is not given to scripts.");
        return defaultValue;
    }
    return GetSetting(key, defaultValue);
}

bool TWindowScript::IsEnabled(TString key) { return GetSettingBool(key); }

void TWindowScript::DoSelectLayer(int layer) {
    if (auto* layered = CheckedCast<TLayeredWindow>(GetCurrentWindow())) layered->SelectLayer(layer);
}

bool TWindowScript::SetWindowVisible(TString name, bool visible) {
    TWindow* window = nullptr;
    for (TWindow* w = TopModal(); w && !window; w = w->GetParent()) window = w->FindChild(name, -1);
    if (!window) return false;
    window->SetVisible(visible);
    if (!visible && window->IsKindOf(TButtonBase::ClassId())) window->OnMouseLeave();
    UpdateWindow();
    return true;
}

bool TWindowScript::GetButtonToggleState(TString name) {
    for (TWindow* w = TopModal(); w; w = w->GetParent()) {
        if (TWindow* found = w->FindChild(name, -1)) {
            auto* button = CheckedCast<TButton>(found);
            return button && button->GetToggleState();
        }
    }
    return false;
}

void TWindowScript::SetButtonToggleState(TString name, bool on) {
    for (TWindow* w = TopModal(); w; w = w->GetParent()) {
        if (auto* button = CheckedCast<TButton>(w->FindChild(name, -1))) button->SetToggleState(on);
    }
}

void TWindowScript::RealSetFocus(TString name) {
    TWindow* current = GetCurrentWindow();
    TWindow* window = current ? current->FindChild(name, -1) : nullptr;
    TWindowManager* manager = GetWindowManager();
    if (window && manager) manager->SetFocus(window);
}

bool TWindowScript::StringToClipboard(TString text) {
    TPlatform* platform = GetPlatform();
    return platform && platform->SetClipboardText(text);
}

void TWindowScript::UpdateWindow() { InvalidateWindows(); }

int TWindowScript::PushModal(lua_State* L) {
    const TString name = LuaToString(L, 1);
    TWindowManager* manager = GetWindowManager();
    if (!manager) {
        LuaPushString(L, TString());
        return 1;
    }
    auto* modal = new TModalWindow();
    modal->SetName(name);
    const TString id = modal->GetIdString();
    // A dialog that cannot be opened must not be waited for: the script hears of it as an error.
    if (!manager->PushModal(modal))
        return luaL_error(L, "PushModal: %s cannot open, dialogs nest too deep", name.CStr());
    LuaPushString(L, id);
    return 1;
}

void TWindowScript::ClearModalChildren() {
    TModalWindow* top = TopModal();
    if (!top) return;
    top->ClearTasks();
    top->DeleteChildren();
    top->SetSize(0, 0);
    top->SetPosition(0, 0);
}

int TWindowScript::GetWindowDepth() {
    int depth = 0;
    for (TWindow* w = TopModal(); w; w = w->GetParent()) ++depth;
    return depth;
}

void TWindowScript::DoPopModal(TString name) {
    if (TWindowManager* manager = GetWindowManager()) manager->CloseWindow(name);
}

int TWindowScript::GenericCreate(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    const std::int64_t held = HeldForWindow(L, 1);
    lua_pushvalue(L, 1);
    TLuaTable table(L);
    TWindowStyle style(&table);
    const TString typeName = style.GetString("typename", "");
    TWindow* parent = GetCurrentWindow();
    const auto type = mWidgetTypes.find(typeName);
    TWindow* window = type == mWidgetTypes.end() ? nullptr : CreateFromFactory(type->second);
    if (!window) {
        // The library pops a window after every create: a stand-in keeps the window stack balanced.
        DebugOut(TString::Format("GenericCreate: unknown window type '%s'; a plain window stands in", typeName));
        window = new TWindow();
    }
    if (!parent || parent->GetDepth() >= kMaxWindowDepth) {
        // Below a window that was not made nothing is made either; one line says why.
        if (parent) {
            DebugOut(TString::Format("GenericCreate: a '%s' would nest more than %d windows deep; not made", typeName,
                                     kMaxWindowDepth));
        } else if (mWindowStack.empty() || mWindowStack.back() != kNoWindowId) {
            DebugOut(TString::Format("GenericCreate: no current window for a '%s'", typeName));
        }
        delete window;
        PushWindow(nullptr);
        return 0;
    }
    if (!window->GetHeld().Hold(L, held)) {
        // Refused by the script's budget, which stops the run with its line before the library pops a window: none
        // is pushed, or the next command would take the windows of this one's dialog for its own.
        delete window;
        return 0;
    }
    window->SetFlags(window->GetFlags() | kWindowInitPending | kWindowPostInitPending);
    if (!parent->AddChild(window, true)) {
        window = new TWindow();
        window->SetFlags(window->GetFlags() | kWindowInitPending | kWindowPostInitPending);
        parent->AddChild(window, true);
    }
    window->Init(style);
    PushWindow(window);
    SetGlobalNumber("gDialogWidth", window->GetWidth());
    SetGlobalNumber("gDialogHeight", window->GetHeight());
    return 0;
}

TMessage* TWindowScript::CreateNamedMessage(int kind, TString name) { return new TMessage(kind, name); }

TMessage* TWindowScript::CreateCloseMessage() {
    TWindow* current = GetCurrentWindow();
    return new TMessage(TMessage::kCloseWindow, current ? current->GetIdString() : TString());
}

int TWindowScript::PostMessageFromLua(lua_State* L) {
    if (!ToMessage(L, 1)) return luaL_argerror(L, 1, "message expected");
    TWindowManager* manager = GetWindowManager();
    if (!manager) return 0;
    lua_settop(L, 1);
    if (!manager->PostScriptMessage(new TLuaMessageWrapper(L))) return RefusePost(L, "PostMessage");
    return 0;
}

int TWindowScript::PostMessageToParent(lua_State* L) {
    if (!ToMessage(L, 1)) return luaL_argerror(L, 1, "message expected");
    TWindowManager* manager = GetWindowManager();
    TModalWindow* top = TopModal();
    if (!manager) return 0;
    lua_settop(L, 1);
    auto* message = new TLuaMessageWrapper(L);
    message->SetWindow(top ? top->GetParent() : nullptr);
    if (!manager->PostScriptMessage(message)) return RefusePost(L, "PostMessageToParent");
    return 0;
}

TString TWindowScript::GetString(TString key, TString a1, TString a2, TString a3, TString a4, TString a5) {
    if (key.GetChar(0) == '#') return key.Substring(1);
    const TPlatform* platform = GetPlatform();
    TStringTable* table = platform ? platform->GetStringTable() : nullptr;
    return table ? table->GetString(key, a1, a2, a3, a4, a5) : key;
}

bool TWindowScript::StartMovie(TString name, int passFlashVars, int interactive) {
    if (name.IsEmpty()) return false;
    StopMovieSafe();
    mMovie = std::make_unique<TFlashHost>(name);
    if (mMovie->Start(false, passFlashVars != 0, interactive != 0)) return true;
    DebugOut(TString::Format("Movie %s did not start.", name));
    mMovie.reset();
    return false;
}

bool TWindowScript::IsMoviePlaying() { return mMovie && mMovie->IsPlaying(); }

bool TWindowScript::IsMovieReady() { return mMovie && mMovie->IsReady(); }

void TWindowScript::StopMovie() { StopMovieSafe(); }

void TWindowScript::StopMovieSafe() {
    if (!mMovie) return;
    mMovie->Stop();
    mMovie.reset();
}

TString TWindowScript::GetMovieVariable(TString name, TString defaultValue) {
    return IsMoviePlaying() ? mMovie->GetVariable(name, defaultValue) : defaultValue;
}

bool TWindowScript::SetMovieVariable(TString name, TString value) {
    if (!IsMoviePlaying()) return false;
    mMovie->SetVariable(name, value);
    return true;
}

bool TWindowScript::ImageLoaded(TString name) {
    auto* image = CheckedCast<TImage>(FindInTopModal(name));
    return image && image->GetTexture();
}

void TWindowScript::DestroyWindow(TString name) {
    TWindow* current = GetCurrentWindow();
    TWindow* window = current ? current->FindChild(name, -1) : nullptr;
    TWindowManager* manager = GetWindowManager();
    if (!window || !manager) return;
    if (window->HasFlag(kWindowModal)) {
        // A modal window leaves the stack only by closing; taking it out of the tree would break the stack.
        DebugOut(TString::Format("DestroyWindow: %s is a modal window; close it instead", name));
        return;
    }
    if (TWindow* parent = window->GetParent()) parent->RemoveChild(window);
    manager->SafeDestroyWindow(window);
}

void TWindowScript::DoFitToChildren() {
    if (TWindow* current = GetCurrentWindow()) current->FitToChildren();
}

}  // namespace TS50
