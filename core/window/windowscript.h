#pragma once

#include <map>
#include <memory>
#include <vector>

#include "core/script/luabind.h"
#include "core/script/script.h"
#include "core/window/message.h"
#include "core/window/windowmanager.h"

namespace TS50 {

class TAssetLoader;
class TFlashHost;

// The window manager's script: one Lua state in which every dialog and screen is built and driven. It binds the
// window API, makes one Lua constructor per registered window type (Button{...} returns a function that creates
// the button), runs the built-in window library, and joins its coroutine with the window system: messages no
// window consumed and button commands resume the coroutine waiting in "HandleGetMessage", or are queued in the
// Lua tables gMessageQueue and gCommandQueue for it.
//
// A new window type joins with one line: TWindowManager::AddWindowType ("Name", &TName::Create), where Create
// makes a new window; Lua then builds it with Name{ name = "...", x = ..., ... }. Main thread only.
class TWindowScript : public TScript {
public:
    TWindowScript();
    ~TWindowScript() override;

    bool InjectFunction() override;
    int Resume(int argCount) override;

    // Makes the Lua constructor of the type (a global of that name) and lets GenericCreate make it.
    void DefineWidgetType(const TString& typeName, TWindowFactory factory);
    // A message nobody consumed and/or a button command; both are taken.
    void OnScriptMessage(TMessage* message, TLuaFunction* command);
    // The window stack becomes that one window (none for null).
    void SetCurrentWindow(TWindow* window);
    void PushWindow(TWindow* window);
    // Removes the current window, never the last one.
    void PopWindow();
    // The current window; null when it is gone or there is none.
    TWindow* GetCurrentWindow() const;
    // The loaders' mean progress; see TAssetLoader::GetProgress.
    float GetLoadProgress(bool yieldToLoader = true) const;
    int GetWaitingState() const { return mWaiting; }
    // Stops and deletes the dialog movie, if one plays; the Lua stack is left alone.
    void StopMovieSafe();

private:
    enum : int { kWaitEnded = 0, kWaitStart = 1, kWaitResumed = 2, kWaitInGetMessage = 3 };

    void BindWindowApi();
    int InnermostTop() const;
    // The number of entries of the global queue table; 0 when it is no table.
    static int QueueLength(lua_State* L, const char* queueName);
    // Appends the value on the top of the own state to the global queue table (popped).
    void AppendToQueue(const char* queueName);
    TModalWindow* TopModal() const;
    TWindow* FindInTopModal(const TString& name) const;

    // Bindings.
    int RandRange(int low, int high);
    float RandFloat();
    void LoaderReset();
    void Load(TString name, TString group);
    void Unload(TString name, TString group);
    int PostCreate(lua_State* L);
    TString GetLabel(TString name);
    void RegisterHotkey(TString key, TString command);
    void SetLabel(TString name, TString text);
    TString TagHotKey(TString key, TString label, TString ignored);
    void SetBitmap(TString name, TString image, float scale);
    void PlaySound(TString name);
    // The volume of a sound group (0 effects, 1 music), 0 to 1.
    void SetGroupVolume(int group, float volume);
    int SetCommand(lua_State* L);
    void SetPositionOf(TString name, int x, int y);
    int StripKeyFromLabel(lua_State* L);
    void SetWindowName(TString name);
    int FillRect(lua_State* L);
    double GetTimer();
    // A setting, or defaultValue when unset; the data key ("encryptionkey") is never answered.
    TString GetConfig(TString key, TString defaultValue);
    bool IsEnabled(TString key);
    void DoSelectLayer(int layer);
    bool SetWindowVisible(TString name, bool visible);
    bool GetButtonToggleState(TString name);
    void SetButtonToggleState(TString name, bool on);
    void PopWindowFromLua() { PopWindow(); }
    void RealSetFocus(TString name);
    bool StringToClipboard(TString text);
    void UpdateWindow();
    int PushModal(lua_State* L);
    void ClearModalChildren();
    int GetWindowDepth();
    void DoPopModal(TString name);
    int HandleGetMessage(lua_State* L);
    int GenericCreate(lua_State* L);
    TMessage* CreateNamedMessage(int kind, TString name);
    TMessage* CreateCloseMessage();
    int PostMessageFromLua(lua_State* L);
    int PostMessageToParent(lua_State* L);
    TString GetString(TString key, TString a1, TString a2, TString a3, TString a4, TString a5);
    bool StartMovie(TString name, int flag1, int flag2);
    bool IsMoviePlaying();
    bool IsMovieReady();
    void StopMovie();
    TString GetMovieVariable(TString name, TString defaultValue);
    bool SetMovieVariable(TString name, TString value);
    bool ImageLoaded(TString name);
    void DestroyWindow(TString name);
    void DoFitToChildren();

    std::vector<TWindowId> mWindowStack;
    std::vector<TAssetLoader*> mLoaders;
    // The loaders by name and group, until unloaded or reset.
    std::map<TString, TAssetLoader*> mLoaderMap;
    TLuaHeld mLoadersHeld;  // what the map's loaders hold, on the script's budget
    std::map<TString, TWindowFactory> mWidgetTypes;
    int mWaiting = kWaitStart;
    int mYieldTop = 0;
    std::unique_ptr<TFlashHost> mMovie;
    TLuaBindings mBindings;
};

// The window library's Lua source, run once in every window script.
extern const char kWindowLibrarySource[];

}  // namespace TS50
