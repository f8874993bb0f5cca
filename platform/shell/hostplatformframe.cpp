// The device framework binding: its nine callbacks, the window and device for a display mode, the frame loop
// steps, and the platform as the renderer's host.

#include <cmath>

#include "core/asset/assetmanager.h"
#include "core/asset/loader.h"
#include "core/base/debuglog.h"
#include "core/base/settings.h"
#include "core/online/portal.h"
#include "core/render/renderer.h"
#include "core/render/rendererimpl.h"
#include "core/script/luabudget.h"
#include "core/sound/soundmanager.h"
#include "core/text/vecdraw.h"
#include "host/framework/framework.h"
#include "host/win/cursor.h"
#include "host/win/window.h"
#include "platform/render/dxerror.h"
#include "platform/render/dxtexturedata.h"
#include "platform/shell/hostplatformdata.h"
#include "platform/shell/walkdriver.h"

namespace fw = host::framework;

namespace TS50 {

namespace {

// A fixed id matters: CreateDeviceWindow sets the timer after each device change, and the same
// window and id replace the old timer instead of adding one.
constexpr host::UINT_PTR kFrameTimerId = 1;
constexpr host::UINT kFrameTimerMs = 250;
// The acceptance test runs for many device combinations; remembering the last version keeps the
// log to one line per change.
std::uint32_t gLastPixelShaderVersion = 0;

// The data whose callbacks are registered, for the framework hooks, which carry no context.
THostPlatformData* gRegistered = nullptr;

// The context is the `this` pointer given in RegisterFrameworkCallbacks, so that object must
// outlive the framework's calls.
THostPlatformData* Data(void* context) { return static_cast<THostPlatformData*>(context); }

// Textures in the back buffer's format must take blending, wrapping with mipmaps and rendering into.
bool BackBufferFormatServesTextures(host::D3DCAPS9* caps, host::D3DFORMAT adapterFormat,
                                    host::D3DFORMAT backBufferFormat) {
    // May be null; the loop below then fails on its first entry, with that entry's message.
    host::IDirect3D9* d3d = fw::GetD3D9Object();
    const struct {
        std::uint32_t usage;
        const char* failure;
    } kUses[] = {
        {host::D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING, "Device failed: No support for alpha blending."},
        {host::D3DUSAGE_QUERY_WRAPANDMIP, "Device failed: No support for texture wrapping and mipmapping."},
        {host::D3DUSAGE_RENDERTARGET, "Device failed: No support for render target textures."},
    };
    for (const auto& use : kUses) {
        // A negative HRESULT means the usage is not supported. The first one refused rejects the
        // device.
        if (!d3d || d3d->CheckDeviceFormat(0, caps->DeviceType, adapterFormat, use.usage, host::D3DRTYPE_TEXTURE,
                                           backBufferFormat) < 0) {
            DebugOut(use.failure);
            return false;
        }
    }
    return true;
}

// Called for a candidate device and format pair; false removes it from the choice. The tests log
// what is missing, apart from the final format test, which rejects silently.
bool IsDeviceAcceptable(host::D3DCAPS9* caps, host::D3DFORMAT adapterFormat, host::D3DFORMAT backBufferFormat,
                        bool windowed, void*) {
    // With "disablealphatest" set the capability is not required.
    if (!GetSettingBool("disablealphatest") && !(caps->AlphaCmpCaps & host::D3DPCMPCAPS_GREATEREQUAL)) {
        DebugOut("Device failed: No support for alpha test D3DCMP_GREATEREQUAL");
        return false;
    }
    if (!TDxTextureData::ChooseFormats(fw::GetD3D9Object(), 0, caps->DeviceType, adapterFormat)) return false;
    if (!BackBufferFormatServesTextures(caps, adapterFormat, backBufferFormat)) return false;
    if (!(caps->Caps2 & host::D3DCAPS2_DYNAMICTEXTURES)) {
        DebugOut("Device failed: No support for dynamic textures.");
        return false;
    }
    if (caps->PixelShaderVersion != gLastPixelShaderVersion) {
        DebugOut(TString::Format("Pixel Shader Version: %x", caps->PixelShaderVersion));
        gLastPixelShaderVersion = caps->PixelShaderVersion;
    }
    if (GetSettingBool("needshaders")) {
        // The version macros put the major number above the minor one, so a plain comparison
        // orders them: 1.4 ends in 0x0104 and 2.0 in 0x0200.
        if (caps->PixelShaderVersion < host::D3DPS_VERSION(1, 4)) {
            DebugOut("Device failed: No support for pixel shader 1.4.");
            return false;
        }
        if (caps->VertexShaderVersion < host::D3DVS_VERSION(1, 1)) {
            DebugOut("Device failed: No support for vertex shader 1.1.");
            return false;
        }
    }
    // X8R8G8B8 is the only back buffer format accepted, however capable the device is otherwise.
    return backBufferFormat == host::D3DFMT_X8R8G8B8;
}

bool ModifyDeviceSettings(fw::DeviceSettings* settings, void*) {
    // Direct3D 9 must be told at creation if more than one thread may call the device; the flag
    // cannot be added later.
    settings->BehaviorFlags |= fw::D3DCREATE_MULTITHREADED;
    // Direct3D 9 does not allow a lockable back buffer together with multisampling, so the flag is
    // added only without it.
    if (settings->pp.MultiSampleType == host::D3DMULTISAMPLE_NONE)
        settings->Flags |= fw::D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    return true;
}

host::HRESULT DeviceCreated(host::IDirect3DDevice9*, const host::D3DSURFACE_DESC*, void* context) {
    Data(context)->OnDeviceCreated();
    return host::S_OK;
}
host::HRESULT DeviceReset(host::IDirect3DDevice9*, const host::D3DSURFACE_DESC*, void* context) {
    Data(context)->OnDeviceReset();
    return host::S_OK;
}
void FrameRender(host::IDirect3DDevice9*, double time, float elapsed, void* context) {
    Data(context)->FrameRender(time, elapsed);
}
void DeviceLost(void* context) { Data(context)->OnDeviceLost(); }
void DeviceDestroyed(void* context) { Data(context)->OnDeviceDestroyed(); }
host::LRESULT MsgProc(host::HWND window, host::UINT message, host::WPARAM wParam, host::LPARAM lParam, bool* handled,
                      void* context) {
    return Data(context)->WndProc(window, message, wParam, lParam, handled);
}
void FrameMove(double time, float elapsed, void* context) { Data(context)->FrameMove(time, elapsed); }

void DrainEventsHook() {
    // The hook can fire after ForgetFrameworkHooks has cleared the pointer; it then does nothing.
    if (gRegistered) gRegistered->DrainEvents();
}

void PauseSoundForLostDevice() {
    // Applies only while the game is active. OnDeviceLost later clears the device pause and works
    // out the sound state again.
    if (gRegistered && gRegistered->active) gRegistered->SetDevicePause(true);
}

void MarkShutdown() { SetSetting("shutdown", "1"); }

// The sound manager gets its turn after the game's update, so sounds started in this frame are
// seen at once. It runs even when no update callback is set.
void CallUpdate(TUpdateCallback update, float elapsedSeconds) {
    if (update) update(elapsedSeconds);
    if (TSoundManager* sound = TSoundManager::Instance()) sound->OnFrame();
}

}  // namespace

void THostPlatformData::RegisterFrameworkCallbacks() {
    // One pointer serves all hooks, so the object registered last receives them.
    gRegistered = this;
    fw::SetCallbackDeviceAcceptable(IsDeviceAcceptable);
    fw::SetCallbackDeviceCreated(DeviceCreated, this);
    fw::SetCallbackDeviceReset(DeviceReset, this);
    // The TS50:: prefix is needed: inside this method the plain name would find the member
    // FrameRender, which hides the free function that the framework can call.
    fw::SetCallbackFrameRender(TS50::FrameRender, this);
    fw::SetCallbackDeviceLost(DeviceLost, this);
    fw::SetCallbackDeviceDestroyed(DeviceDestroyed, this);
    fw::SetCallbackMsgProc(MsgProc, this);
    fw::SetCallbackFrameMove(TS50::FrameMove, this);
    fw::SetCallbackModifyDeviceSettings(ModifyDeviceSettings);
    fw::Hooks hooks;
    hooks.beforeMessage = DrainEventsHook;
    hooks.deviceMarkedLost = PauseSoundForLostDevice;
    hooks.beforeShutdown = MarkShutdown;
    fw::SetHooks(hooks);
    fw::SetCursorSettings(true, true);
    if (!GetSettingBool("nooshotkey")) fw::SetShortcutKeySettings(true, true);
}

// Returns when the framework's loop has ended; the exit code is then read from the framework.
int THostPlatformData::RunMainLoop() {
    fw::MainLoop();
    return fw::GetExitCode();
}

void THostPlatformData::FrameMove(double, float elapsedSeconds) {
    // The scripts this frame runs, up to the next frame, share one account.
    TLuaBudget::BeginFrame();
    // The portal host's commands come in with the window's own messages, before the game's update.
    GetPortalBridge().PollHost(GetGameState());
    // The walk's input of this frame is delivered with the window's own.
    if (walk) walk->BeforeUpdate();
    // Events go out after the walk has added its input and before the update, so the update works
    // with this frame's input and not the last one's.
    DrainEvents();
    CallUpdate(updateCallback, elapsedSeconds);
    if (walk) walk->AfterUpdate();
    // Comes last, so that the shot's step sees the state this frame's update has produced.
    if (headlessShot) headlessShot->Step(elapsedSeconds, width, height);
}

void THostPlatformData::FrameRender(double, float) {
    host::IDirect3DDevice9* device = fw::GetD3D9Device();
    // Only a letterboxed full screen needs its bars cleared; the viewport is widened for that clear alone.
    if (device && letterbox && !fw::IsWindowed()) {
        host::D3DVIEWPORT9 previous{};
        // Clear reaches no further than the current viewport. The old one is saved, the viewport
        // is widened to take in the bars, and the old one is put back before the game draws.
        device->GetViewport(&previous);
        // The whole back buffer: the window it is shown in may be larger, the device scales it there.
        host::D3DVIEWPORT9 whole{
            0,    0,   static_cast<std::uint32_t>(backBufferWidth), static_cast<std::uint32_t>(backBufferHeight),
            0.0f, 1.0f};
        device->SetViewport(&whole);
        const host::HRESULT hr = device->Clear(
            0, nullptr, host::D3DCLEAR_TARGET | host::D3DCLEAR_ZBUFFER | host::D3DCLEAR_STENCIL, 0, 1.0f, 0);
        // A failed clear is reported and the frame is drawn anyway.
        if (hr < 0) REPORT_DX_ERROR(hr);
        device->SetViewport(&previous);
    }
    if (walk) walk->BeforeDraw();
    if (drawCallback) drawCallback();
    if (walk) walk->AfterDraw();
}

void THostPlatformData::OnDeviceCreated() {
    // The numbers passed to the renderer name the moment: 2 device created, 1 reset begun, 0 reset
    // finished, 4 device lost, 3 device destroyed.
    if (TRendererImpl* impl = TRendererImpl::GetCurrent()) impl->OnDeviceEvent(2);
}

// Rebuilds what a reset destroys, in an order that matters: the renderer hears of the reset first,
// then assets, queued tasks and the draw cache come back, and only then is it told that the device
// is ready.
void THostPlatformData::OnDeviceReset() {
    if (TLoader* loader = Loader()) loader->Pause();
    TRendererImpl* impl = TRendererImpl::GetCurrent();
    if (impl) impl->OnDeviceEvent(1);
    TRendererData* rendererData = GetRendererData();
    // Held until the end of the method, so that no other user of this lock sees half-restored
    // resources. The pointer is kept so that the same object is unlocked.
    if (rendererData) rendererData->GetLock().Lock(-1);
    // If the game was inactive, this queues an activation event for the next drain; otherwise it
    // has no effect.
    SetActive(true);
    if (assetManager) assetManager->RestoreAll();
    deviceResetTasks.Run(0);
    // The draw cache comes first: the restored-device event calibrates text, which draws through it.
    if (TRenderer* renderer = GetRendererData() ? TRenderer::Instance() : nullptr)
        renderer->SetOption("initcache", "1");
    if (impl) impl->OnDeviceEvent(0);
    // Applied again from the stored texture and hot spot, after the assets have been restored.
    SetCursor(cursorTexture, cursorHotX, cursorHotY);
    if (rendererData) rendererData->GetLock().Unlock();
}

// When the drawing object exists its text is calibrated again. Otherwise Instance() is called just
// for its effect, and the result is not used.
void THostPlatformData::OnDeviceRestored() {
    if (TVtMiniVecDraw::HasInstance())
        TVtMiniVecDraw::Instance()->CalibrateText();
    else
        TVtMiniVecDraw::Instance();
}

// The device pause ends here and the sound state is recomputed. The renderer is told before the
// assets are released, so it can let go of them first.
void THostPlatformData::OnDeviceLost() {
    devicePause = false;
    UpdateSoundPause();
    if (TRendererImpl* impl = TRendererImpl::GetCurrent()) impl->OnDeviceEvent(4);
    if (assetManager) assetManager->ReleaseAll();
}

// Uses the same order as OnDeviceLost: the renderer first, then the assets. A release may already
// have happened there, so ReleaseAll has to cope with being called twice in a row.
void THostPlatformData::OnDeviceDestroyed() {
    if (TRendererImpl* impl = TRendererImpl::GetCurrent()) impl->OnDeviceEvent(3);
    if (assetManager) assetManager->ReleaseAll();
}

// Makes the window if there is none, then a device for the requested mode. Full screen is an
// attempt: if the window system refuses it, the game goes on in a window and the result is still
// true. False means that a quit with code -1 has been posted.
bool THostPlatformData::CreateDeviceWindow(int w, int h, bool fullscreen, bool wantLetterbox, int multisample) {
    // A window too big for the desktop becomes full screen unless the setting allows it.
    if (!fullscreen && !SizeFitsDesktop(w, h) && !GetSettingBool("alwaysallowwindowed")) {
        DebugOut(TString::Format("A %dx%d window does not fit the desktop: switching to full screen.", w, h));
        fullscreen = true;
    }
    // The back buffer keeps the size the device has until the device changes: the renderer's offsets follow it.
    width = w;
    // The size and the letterbox choice must be stored before LetterboxToShape is called, since it
    // reads the game's size from these fields.
    height = h;
    letterbox = wantLetterbox;
    const std::uint32_t adapter = 0;
    int wantedWidth = w, wantedHeight = h;
    if (fullscreen && letterbox) {
        std::uint32_t desktopWidth = 0, desktopHeight = 0;
        // The desktop's shape is a first guess, as the full screen window does not exist yet. It
        // is checked against the real client area further down.
        fw::GetDesktopResolution(adapter, &desktopWidth, &desktopHeight);
        LetterboxToShape(static_cast<int>(desktopWidth), static_cast<int>(desktopHeight), &wantedWidth, &wantedHeight);
    }
    // The window is made once; later mode changes keep it and replace only the device.
    if (!fw::GetHWND()) {
        const TString title = GetSetting("windowtitle", "Tessary Application");
        const TString className = GetInstanceName() + "_WNDCLASS";
        // Made at the game's size at once: a window grown afterwards would keep a smaller window's centred corner
        // and reach past the screen's edge. A full screen the window system refuses leaves this window.
        if (fw::CreateWindow(title.CStr(), className.CStr(), instance, nullptr, host::CW_USEDEFAULT,
                             host::CW_USEDEFAULT, w, h) < 0 ||
            !fw::GetHWND()) {
            DebugOut("The main window could not be made: quitting.");
            failureExitCode = -1;
            PostQuit(-1);
            return false;
        }
    }
    TRendererImpl* impl = TRendererImpl::GetCurrent();
    // The renderer learns the new size before the device is made, and again after the state caches
    // are invalidated.
    if (impl) impl->SetScreenSize(w, h);

    fw::DeviceSettings settings;
    settings.AdapterOrdinal = adapter;
    settings.pp.BackBufferCount = 1;
    // Direct3D 9 permits multisampling only with the discard swap effect.
    settings.SwapEffect = fw::D3DSWAPEFFECT_DISCARD;
    // Other sample counts are not rounded but turned off: a request for 8 gives 0.
    const int wantedSamples = (multisample == 2 || multisample == 4 || multisample == 6) ? multisample : 0;
    // Captures by reference, so changing wantedWidth and wantedHeight and calling it again builds
    // a device with the new size.
    const auto makeDevice = [&](bool full) {
        backBufferWidth = wantedWidth;
        backBufferHeight = wantedHeight;
        settings.pp.BackBufferWidth = static_cast<std::uint32_t>(backBufferWidth);
        settings.pp.BackBufferHeight = static_cast<std::uint32_t>(backBufferHeight);
        settings.pp.Windowed = !full;
        // Full screen waits for the vertical blank; a window does so only when "vsyncwinmode" is
        // set.
        settings.pp.PresentationInterval = (full || GetSettingBool("vsyncwinmode"))
                                               ? host::D3DPRESENT_INTERVAL_ONE
                                               : host::D3DPRESENT_INTERVAL_IMMEDIATE;
        int samples = wantedSamples;
        host::HRESULT hr = host::E_FAIL;
        // Steps down until the device has exactly the sample count asked for: 6, 4, 2, 0. A device
        // made with another count does not pass. At 0 the loop ends with whatever result it has,
        // so it always terminates.
        for (;;) {
            settings.pp.MultiSampleType = static_cast<host::D3DMULTISAMPLE_TYPE>(samples);
            hr = fw::CreateDeviceFromSettings(settings);
            const bool exact = hr >= 0 && static_cast<int>(fw::GetDeviceSettings().pp.MultiSampleType) == samples;
            if (exact || samples <= 0) break;
            samples -= 2;
        }
        return hr;
    };
    host::HRESULT hr = makeDevice(fullscreen);
    if (hr >= 0 && fullscreen && fw::IsWindowed()) {
        // The window system kept the window as it was: the game goes on in a window of its own size.
        DebugOut("The window system did not make the window full screen: the game stays in a window.");
        // The back buffer may have been widened for bars that a window does not have. In that case
        // the device is made again at the game's own size.
        if (wantedWidth != w || wantedHeight != h) {
            wantedWidth = w;
            wantedHeight = h;
            hr = makeDevice(false);
        }
    } else if (hr >= 0 && fullscreen && letterbox) {
        // The window is what the frame is drawn for: its shape, not the desktop's, sets the bars.
        int clientWidth = 0, clientHeight = 0;
        GetClientSize(&clientWidth, &clientHeight);
        // The size just used is remembered, so the device is made a second time only if the real
        // client area leads to a different one.
        const int shapedWidth = wantedWidth, shapedHeight = wantedHeight;
        wantedWidth = w;
        wantedHeight = h;
        LetterboxToShape(clientWidth, clientHeight, &wantedWidth, &wantedHeight);
        if (wantedWidth != shapedWidth || wantedHeight != shapedHeight) hr = makeDevice(true);
    }
    // The result and the pointer are both tested, because the code that follows needs a live
    // device.
    if (hr < 0 || !fw::GetD3D9Device()) {
        REPORT_DX_ERROR(hr);
        DebugOut("No device could be made for the display mode: quitting.");
        failureExitCode = -1;
        PostQuit(-1);
        return false;
    }
    // A new device starts with default states, so remembered ones would wrongly suppress calls
    // that are needed.
    TRendererImpl::InvalidateStateCaches();
    if (impl) impl->SetScreenSize(w, h);
    // The size is read back from the device, because the framework may have settled on another
    // than the one requested.
    const host::D3DSURFACE_DESC backBuffer = fw::GetBackBufferSurfaceDesc();
    backBufferWidth = static_cast<int>(backBuffer.Width);
    backBufferHeight = static_cast<int>(backBuffer.Height);
    host::SetTimer(fw::GetHWND(), kFrameTimerId, kFrameTimerMs, nullptr);
    return true;
}

// Widens one side of the game's size so that the back buffer takes the given shape and the picture
// keeps its proportions. An 800x600 game on 1920x1080 gets 1920 * 600 / 1080 = 1066 by 600; on
// 1080x1920 it gets 800 by 1920 * 800 / 1080 = 1422.
void THostPlatformData::LetterboxToShape(int shapeWidth, int shapeHeight, int* backWidth, int* backHeight) const {
    *backWidth = width;
    *backHeight = height;
    // With an empty shape or game size there is no ratio to compute. The outputs already hold the
    // game's size, and the divisions below are avoided.
    if (shapeWidth <= 0 || shapeHeight <= 0 || width <= 0 || height <= 0) return;
    const float d = static_cast<float>(shapeWidth) / static_cast<float>(shapeHeight) -
                    static_cast<float>(width) / static_cast<float>(height);
    // Multiplies before dividing to keep precision, and drops the fraction. The product must fit
    // 32 bits, which screen sizes do.
    const auto scaled = [](int a, int b, int c) {
        return static_cast<int>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b) /
                                static_cast<std::uint32_t>(c));
    };
    // Shapes within 0.05 of each other count as equal and get no bars: 1366x768 against 1280x720
    // differs by less than 0.001.
    if (d > 0.05f)
        *backWidth = scaled(shapeWidth, height, shapeHeight);
    else if (d < -0.05f)
        *backHeight = scaled(shapeHeight, width, shapeWidth);
}

bool THostPlatformData::IsWindowedNow() const { return fw::IsWindowed(); }

int THostPlatformData::GetDeviceMultisample() const {
    // Without a device there are no settings worth reading, so the count is 0.
    return fw::GetD3D9Device() ? static_cast<int>(fw::GetDeviceSettings().pp.MultiSampleType) : 0;
}
host::HWND THostPlatformData::GetMainWindow() const { return fw::GetHWND(); }

void THostPlatformData::SetDialogBoxMode(bool on) { fw::SetDialogBoxMode(on); }

host::IDirect3D9* THostPlatformData::GetDirect3D() { return fw::GetD3D9Object(); }
host::IDirect3DDevice9* THostPlatformData::GetDevice() { return fw::GetD3D9Device(); }

void THostPlatformData::InitFramework() {
    fw::Init(false, true, true);
    fw::SetHotkeyHandling(true, false, true);
}

void THostPlatformData::ShutdownFramework(int exitCode) { fw::Shutdown(exitCode); }

void THostPlatformData::ForgetFrameworkHooks() {
    // Clears the pointer only if it is this object's, so a later registration by another one
    // survives.
    if (gRegistered == this) gRegistered = nullptr;
}

// Without a window the size is 0 by 0, which WindowToBackBuffer checks for before it divides.
void THostPlatformData::GetClientSize(int* w, int* h) {
    host::RECT rect{0, 0, 0, 0};
    if (host::HWND window = fw::GetHWND()) host::GetClientRect(window, &rect);
    *w = rect.right - rect.left;
    *h = rect.bottom - rect.top;
}

std::uint32_t THostPlatformData::GetMultiSampleCount() { return static_cast<std::uint32_t>(GetDeviceMultisample()); }

void THostPlatformData::GetClientCursor(int* x, int* y) {
    host::POINT point{0, 0};
    host::GetCursorPos(&point);
    // Goes from screen to client to back buffer coordinates. The letterbox offset is still
    // included; the mouse messages subtract it themselves.
    if (host::HWND window = fw::GetHWND()) host::ScreenToClient(window, &point);
    *x = point.x;
    *y = point.y;
    WindowToBackBuffer(x, y);
}

// Maps a client position to a back buffer pixel, in place. Floor is used so that positions outside
// stay outside: at half scale -1 gives -0.5 and then -1, where plain truncation would give 0,
// inside the picture.
void THostPlatformData::WindowToBackBuffer(int* x, int* y) {
    int clientWidth = 0, clientHeight = 0;
    GetClientSize(&clientWidth, &clientHeight);
    // A window shows its back buffer unscaled, so the position is left as it is.
    if (IsWindowedNow() || clientWidth <= 0 || clientHeight <= 0) return;
    *x = static_cast<int>(std::floor(static_cast<double>(*x) * backBufferWidth / clientWidth));
    *y = static_cast<int>(std::floor(static_cast<double>(*y) * backBufferHeight / clientHeight));
}

// Starts from the pixel's centre so that the way back finds the same pixel when the client is
// larger. With 1066 scaled to 1920, pixel 1 gives 1.5 * 1920 / 1066 = 2, and 2 maps back to 1;
// without the half it would give 1, which maps back to 0.
void THostPlatformData::BackBufferToWindow(int* x, int* y) {
    int clientWidth = 0, clientHeight = 0;
    GetClientSize(&clientWidth, &clientHeight);
    if (IsWindowedNow() || backBufferWidth <= 0 || backBufferHeight <= 0) return;
    *x = static_cast<int>(std::floor((*x + 0.5) * clientWidth / backBufferWidth));
    *y = static_cast<int>(std::floor((*y + 0.5) * clientHeight / backBufferHeight));
}

}  // namespace TS50
