#pragma once

#include <cstdint>

#include "core/base/tstring.h"

// Stand-ins for subsystems that are not built yet, so the application shell runs end to end. Each keeps only
// what the shell calls and does nothing; each goes away when its subsystem lands.
namespace TS50 {

// Window manager: the window tree, modal stack and window script.
class TWindowManager {
public:
    // Set while a movie takes the user's input; mouse buttons are dropped meanwhile.
    bool IsInputBlocked() const { return mInputBlocked; }
    void SetInputBlocked(bool blocked) { mInputBlocked = blocked; }
    bool HasScreen() const { return mScreenWidth > 0; }
    void SetScreen(int width, int height) {
        mScreenWidth = width;
        mScreenHeight = height;
    }
    void SetStringTablePresent(bool present) { mStringTable = present; }
    // The window script's handling of a close request.
    void OnCloseRequest() {}
    void DestroyAll() {}

private:
    bool mInputBlocked = false;
    bool mStringTable = false;
    int mScreenWidth = 0;
    int mScreenHeight = 0;
};

// Localised strings.
class TStringTable {
public:
    bool Load(const TString& fileName) { return false; }
    void Merge(const TString& fileName) {}
};

// Sound: the mixing singleton. Frame() counts calls; the main-thread sound pass would run on every second one.
class TSoundManager {
public:
    TSoundManager();
    ~TSoundManager();
    static TSoundManager* Instance();
    void SetPaused(bool paused) { mPaused = paused; }
    bool IsPaused() const { return mPaused; }
    void Frame() { ++mFrames; }

private:
    bool mPaused = false;
    std::uint32_t mFrames = 0;
};

// Online and portal services.
void EnableQorinEdition();
void EnableFennixEdition();
void EnableUbrixEdition();
std::uint32_t GetHostPauseTime();
TString MakeComputerId();
bool IsMetricsPostAllowed(bool refresh);
void PostExitStats();
// A game-state handler module; with no game-state store to hand it to, none loads.
bool LoadGameStateHandlerModule(const TString& name);

}  // namespace TS50
