#include "core/asset/assetmanager.h"
#include "core/asset/loader.h"
#include "core/base/debuglog.h"
#include "core/base/settings.h"
#include "core/render/renderer.h"
#include "core/sound/soundmanager.h"
#include "core/system/platformdata.h"
#include "core/text/stringtable.h"
#include "core/window/windowmanager.h"

namespace TS50 {

TPlatformData::~TPlatformData() {
    frameTasks.DeleteAll();
    delete stringTable;
    delete assetManager;
    delete windowManager;
}

bool TPlatformData::SetDisplayMode(int w, int h, bool fullscreen, bool wantLetterbox, int multisample) {
    TRenderer* renderer = TRenderer::Instance();
    if (TLoader* loader = assetManager->GetLoader()) loader->Pause();
    if (!windowManager->HasScreen()) windowManager->SetScreen(w, h);
    if (!CreateDeviceWindow(w, h, fullscreen, wantLetterbox, multisample)) return false;
    renderer->SetOption("initcache", "1");
    renderer->SetOption("width", TString::Format("%d", w));
    renderer->SetOption("height", TString::Format("%d", h));
    renderer->PopClipRect();
    renderer->PushClipRect(TRect(0, 0, w, h));
    return true;
}

bool TPlatformData::SetFullscreen(bool fullscreen) {
    // The device's own state decides: with "-pq=" the facade always reports windowed.
    if (!IsWindowedNow() == fullscreen) return true;
    if (!fullscreen) {
        if (!FitsDesktop() && !GetSettingBool("alwaysallowwindowed")) return false;
        backBufferWidth = width;
        backBufferHeight = height;
    }
    if (!SetDisplayMode(width, height, fullscreen, letterbox, 0)) return false;
    // The window system may keep the window as it was (X without a window manager does): the mode is what the
    // device now has, and a switch that did not happen is no success.
    if (IsWindowedNow() == fullscreen) {
        DebugOut(TString::Format("The switch to %s did not happen: the game stays %s.",
                                 fullscreen ? "full screen" : "a window", fullscreen ? "in a window" : "full screen"));
        return false;
    }
    return true;
}

void TPlatformData::SetDevicePause(bool pause) {
    if (pause == devicePause) return;
    devicePause = pause;
    UpdateSoundPause();
}

void TPlatformData::UpdateSoundPause() {
    if (TSoundManager* sound = TSoundManager::Instance()) sound->SetPaused(!active || devicePause);
}

}  // namespace TS50
