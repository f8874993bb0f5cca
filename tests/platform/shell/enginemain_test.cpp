#include "platform/shell/enginemain.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/asset/loader.h"
#include "core/base/debuglog.h"
#include "core/base/settings.h"
#include "core/file/file.h"
#include "core/file/filenames.h"
#include "core/file/settingsfile.h"
#include "core/image/imagecodec.h"
#include "core/online/gamestate.h"
#include "core/online/portal.h"
#include "core/render/drawcache.h"
#include "core/render/drawspec.h"
#include "core/render/effect.h"
#include "core/render/renderer.h"
#include "core/render/rendererimpl.h"
#include "core/render/silhouette.h"
#include "core/render/texture.h"
#include "core/script/luahandle.h"
#include "core/sound/soundmanager.h"
#include "core/sprite/instance2d.h"
#include "core/system/commandline.h"
#include "core/system/platform.h"
#include "core/system/systemcursor.h"
#include "core/window/windowmanager.h"
#include "core/window/windowscript.h"
#include "host/d3d9/devicebase.h"
#include "host/d3d9/direct3d.h"
#include "host/framework/framework.h"
#include "host/os/clock.h"
#include "host/os/instance.h"
#include "host/win/cursor.h"
#include "host/win/display.h"
#include "host/win/messages.h"
#include "host/win/window.h"
#include "platform/shell/hostplatformdata.h"
#include "tests/core/base/fake_time.h"
#include "tests/host/d3d9/readback.h"
#include "tests/host/os/tempfolder.h"
#include "tests/support/stubtexture.h"

namespace TS50 {
namespace enginemain_test {

using namespace host;

// One EngineMain run with recording callbacks; the test's own steps run from the update callback.
struct ShellRun {
    std::vector<TEngineEvent> events;
    std::vector<std::string> calls;
    int frames = 0;
    bool initResult = true;
    int multisample = 0;
    std::function<void(ShellRun&)> beforeDisplay;
    std::function<void(ShellRun&)> onInit;
    std::function<void(ShellRun&)> onFrame;
    std::function<void(ShellRun&)> onDraw;
};
ShellRun* gRun = nullptr;

bool Init(const char*) {
    gRun->calls.push_back("init");
    if (!gRun->initResult) return false;
    if (gRun->beforeDisplay) gRun->beforeDisplay(*gRun);
    if (!GetPlatform()->SetDisplayMode(320, 240, false, false, gRun->multisample)) return false;
    if (gRun->onInit) gRun->onInit(*gRun);
    return true;
}
bool Event(TEngineEvent* event) {
    gRun->events.push_back(*event);
    if (event->kind == kEventCloseRequest) GetPlatform()->Quit(0);
    return true;
}
void Draw() {
    ++gRun->frames;
    if (gRun->onDraw) gRun->onDraw(*gRun);
}
void Update(float) {
    if (gRun->onFrame) gRun->onFrame(*gRun);
}
void Shutdown() { gRun->calls.push_back("shutdown"); }

class EngineMainTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ASSERT_FALSE(mFolder.empty());
        setenv("XDG_DATA_HOME", mFolder.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", mFolder.c_str(), 1);
        mWorkingFolder = std::filesystem::current_path();
        gRun = &run;
    }
    void TearDown() override {
        gRun = nullptr;
        std::filesystem::current_path(mWorkingFolder);
    }

    int Start(const char* line, bool allowMultiple = true) {
        std::string text = line;
        return EngineMain(nullptr, nullptr, text.data(), 1, Init, Event, Draw, Update, Shutdown, allowMultiple);
    }
    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        std::ifstream in(std::string(mFolder) + "/Vantrell/Tessary Application/logfile.txt");
        std::string line;
        while (std::getline(in, line)) {
            const std::size_t colon = line.find(": ");
            lines.push_back(colon == std::string::npos ? line : line.substr(colon + 2));
        }
        return lines;
    }
    // Index of the first log line containing text at or after from; -1 when none.
    static int Find(const std::vector<std::string>& lines, const std::string& text, int from = 0) {
        for (int i = from; i < static_cast<int>(lines.size()); ++i)
            if (lines[i].find(text) != std::string::npos) return i;
        return -1;
    }

    // Writes a file below the test's folder, making its folders.
    void Write(const std::string& relative, const std::string& content) const {
        const std::filesystem::path path = std::filesystem::path(mFolder) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }

    ShellRun run;
    host_test::TempFolder mTemp;
    const std::string mFolder = mTemp.path();
    std::filesystem::path mWorkingFolder;
};

// Every setting start-up writes, in order: the trace of the steps themselves.
std::vector<std::string>* gSettingTrace = nullptr;
void TraceSetting(const TString& key, const TString&) {
    if (gSettingTrace) gSettingTrace->push_back(key.CStr());
}

// The steps run in the order start-up gives them, each done before the game's init: data folders, then the facade
// (with the file scan, the string table and the loader), the renderer and the sound manager, then the program's
// settings and the command-line options, the game state, and the device callbacks. Shutdown tears down in order.
TEST_F(EngineMainTest, StartUpAndShutdownRunInOrder) {
    static std::vector<std::string> trace;
    trace.clear();
    gSettingTrace = &trace;
    AddSettingListener(TraceSetting);
    run.onInit = [](ShellRun& r) {
        trace.push_back("init");
        r.calls.push_back(TRenderer::Instance() ? "renderer" : "no renderer");
        r.calls.push_back(TSoundManager::Instance() ? "sound manager" : "no sound manager");
        r.calls.push_back(TLoader::GetInstance() ? "loader" : "no loader");
        r.calls.push_back(framework::GetD3D9Device() ? "device" : "no device");
    };
    run.onFrame = [](ShellRun& r) {
        if (r.frames == 3) PostMessage(framework::GetHWND(), WM_CLOSE, 0, 0);
    };
    EXPECT_EQ(Start("--multiple options=fromline=1"), 0);
    RemoveSettingListener(TraceSetting);
    gSettingTrace = nullptr;
    EXPECT_EQ(run.calls,
              (std::vector<std::string>{"init", "renderer", "sound manager", "loader", "device", "shutdown"}));
    EXPECT_GE(run.frames, 3);
    ASSERT_FALSE(run.events.empty());
    EXPECT_EQ(run.events.back().kind, kEventCloseRequest);
    EXPECT_EQ(GetPlatform(), nullptr);
    EXPECT_EQ(TRendererImpl::GetCurrent(), nullptr);
    EXPECT_EQ(TSoundManager::Instance(), nullptr);

    // Data folders, then the facade (its fixed settings first, the game's names last), then what EngineMain
    // writes after the renderer and the sound manager, then the command-line options, all before init.
    int at = 0;
    for (const char* step : {"userdata", "commondata", "workingdir", "memorymax", "virtualvram", "computerid",
                             "buildtag", "gamename", "version", "installkey", "startupdir", "fromline", "init"}) {
        const auto found = std::find(trace.begin() + at, trace.end(), step);
        EXPECT_NE(found, trace.end()) << step << " missing or out of order";
        if (found != trace.end()) at = static_cast<int>(found - trace.begin()) + 1;
    }
    const std::vector<std::string> log = LogLines();
    const int version = Find(log, "Tessary Application, version");
    EXPECT_GE(version, 0) << "the facade announces the game";
    EXPECT_GT(Find(log, "Shutdown: platform", version), version);
}

// The main window opens at the size of the first display mode, centred on the screen: a window made smaller first
// and grown from its centred corner would reach past the screen's right and bottom edges.
TEST_F(EngineMainTest, TheWindowOpensAtTheDisplayModesSizeCentred) {
    run.onInit = [](ShellRun& r) {
        const HWND window = framework::GetHWND();
        RECT client{};
        POINT origin{0, 0};
        GetClientRect(window, &client);
        ClientToScreen(window, &origin);
        const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
        r.calls.push_back("client " + std::to_string(client.right) + "x" + std::to_string(client.bottom));
        r.calls.push_back("centred " +
                          std::to_string(origin.x == (screenWidth - 320) / 2 && origin.y == (screenHeight - 240) / 2));
        GetPlatform()->Quit(0);
    };
    EXPECT_EQ(Start("--multiple"), 0);
    EXPECT_EQ(run.calls, (std::vector<std::string>{"init", "client 320x240", "centred 1", "shutdown"}));
}

TEST_F(EngineMainTest, FailedInitStillShutsDown) {
    run.initResult = false;
    EXPECT_EQ(Start("--multiple"), 0);
    EXPECT_EQ(run.calls, (std::vector<std::string>{"init", "shutdown"}));
    EXPECT_EQ(run.frames, 0);
    const std::vector<std::string> log = LogLines();
    const int refused = Find(log, "vtInit returned FALSE: going to immediate shutdown.");
    EXPECT_GE(refused, 0);
    EXPECT_GT(Find(log, "Shutdown: platform", refused), refused);
}

TEST_F(EngineMainTest, SecondInstanceIsRefused) {
    InstanceLock first;
    ASSERT_EQ(first.Acquire(THostPlatformData::GetInstanceName().CStr()), InstanceLock::Status::kAcquired);
    EXPECT_NE(Start("", false), 0);
    EXPECT_TRUE(run.calls.empty()) << "init must not run";
    first.Release();
}

TEST_F(EngineMainTest, BadHostWindowEndsWithMinusOne) {
    EXPECT_EQ(Start("-wnd=0"), -1);
    EXPECT_EQ(Start("-wnd=7fff1234"), -1);
    EXPECT_TRUE(run.calls.empty());
}

// The line belongs to the caller: no way out of EngineMain leaves the kept pointer on it.
TEST_F(EngineMainTest, EveryWayOutForgetsTheCommandLine) {
    char badWindow[] = "-wnd=0";
    EXPECT_EQ(EngineMain(nullptr, nullptr, badWindow, 1, Init, Event, Draw, Update, Shutdown, true), -1);
    EXPECT_STREQ(GetCommandLineText(), "");

    InstanceLock first;
    ASSERT_EQ(first.Acquire(THostPlatformData::GetInstanceName().CStr()), InstanceLock::Status::kAcquired);
    char single[] = "-single";
    EXPECT_EQ(EngineMain(nullptr, nullptr, single, 1, Init, Event, Draw, Update, Shutdown, false), 1);
    EXPECT_STREQ(GetCommandLineText(), "");
    first.Release();

    run.initResult = false;
    char failing[] = "--multiple";
    EXPECT_EQ(EngineMain(nullptr, nullptr, failing, 1, Init, Event, Draw, Update, Shutdown, false), 0);
    EXPECT_STREQ(GetCommandLineText(), "");
}

TEST_F(EngineMainTest, RefusedCommandLineOptions) {
    run.onInit = [](ShellRun& r) {
        r.calls.push_back("nojit=" + std::string(GetSetting("nojit").CStr()));
        r.calls.push_back("cheatmode=" + std::string(GetSetting("cheatmode").CStr()));
        r.calls.push_back("encryptionkey=" + std::string(GetSetting("encryptionkey").CStr()));
        GetPlatform()->Quit(0);
    };
    EXPECT_EQ(Start("--multiple options=nojit=1&cheatmode=1&encryptionkey=abc"), 0);
    EXPECT_EQ(run.calls, (std::vector<std::string>{"init", "nojit=1", "cheatmode=0", "encryptionkey=", "shutdown"}));
    EXPECT_GE(Find(LogLines(), "Command-line option cheatmode refused"), 0);
}

// What loads modules and where statistics go is the program's settings file's to say, never a link's: the command
// line cannot switch module loading on or send statistics elsewhere, while the file's own values stand.
TEST_F(EngineMainTest, ModuleAndStatisticsOptionsAreTheSettingsFilesAlone) {
    const char kSettingsFile[] =
        "<settings><postmetrics>0</postmetrics><site>stats.brassmoor.invalid</site></settings>";
    ASSERT_TRUE(LoadSettingsFromBuffer(kSettingsFile, sizeof kSettingsFile - 1, "settings.xml"));
    run.onInit = [](ShellRun& r) {
        for (const char* key : {"handlermodules", "hiscoreservermodule", "postmetrics", "site", "nojit"})
            r.calls.push_back(std::string(key) + "=" + GetSetting(key).CStr());
        GetPlatform()->Quit(0);
    };
    EXPECT_EQ(Start("--multiple options=handlermodules=1&hiscoreservermodule=1&postmetrics=1&site=elsewhere.invalid"
                    "&nojit=1"),
              0);
    EXPECT_EQ(run.calls, (std::vector<std::string>{"init", "handlermodules=", "hiscoreservermodule=", "postmetrics=0",
                                                   "site=stats.brassmoor.invalid", "nojit=1", "shutdown"}));
    const std::vector<std::string> lines = LogLines();
    for (const char* key : {"handlermodules", "hiscoreservermodule", "postmetrics", "site"})
        EXPECT_GE(Find(lines, std::string("Command-line option ") + key + " refused"), 0) << key;
    for (const char* key : {"handlermodules", "hiscoreservermodule", "postmetrics", "site"}) SetSetting(key, "");
}

// Settings given before start-up, as the game's settings file gives them, switch the exclusion list to the preview
// one ("glimpsa"), keep the user and common folders out of the scan ("activex") and make flips mirror inside the
// image ("noflipcenter").
TEST_F(EngineMainTest, StartUpSettingsReachTheFileLayerAndTheTextures) {
    struct Case {
        const char* setting;
        bool previewListHides;
        bool userFilesRegistered;
        bool flipsInsideTheImage;
    } cases[] = {
        {"none", false, true, false},
        {"glimpsa", true, true, false},
        {"activex", false, false, false},
        {"noflipcenter", false, true, true},
    };
    Write("assets/teaser.txt", "t");
    Write("glimpsa.txt", "teaser.txt");
    Write("Vantrell/Tessary Application/saved.txt", "s");
    const std::string line = std::string("--multiple -wd=") + mFolder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        run = ShellRun();
        run.onInit = [](ShellRun& r) {
            r.calls.push_back(FileExists("teaser.txt") ? "teaser found" : "teaser hidden");
            TString name;
            bool registered = false;
            while (GetNextRegisteredFile("user:", name, false)) registered = registered || name == "user:saved.txt";
            r.calls.push_back(registered ? "user file registered" : "no user file");
            const testing::StubTexture texture(100, 50);
            TVec2 corners[4];
            texture.BuildVertices(TDrawSpec(TVec2(0, 0), 1.0f, 1.0f, TDrawSpec::kFlipY | TDrawSpec::kAnchor), corners,
                                  nullptr);
            r.calls.push_back(corners[0].y == 50.0f ? "flip inside" : "flip about the origin");
            GetPlatform()->Quit(0);
        };
        ParseFileExclusions("-*", true);  // the exclusion set lives as long as the process
        SetSetting(c.setting, "1");
        EXPECT_EQ(Start(line.c_str()), 0);
        EXPECT_EQ(run.calls, (std::vector<std::string>{"init", c.previewListHides ? "teaser hidden" : "teaser found",
                                                       c.userFilesRegistered ? "user file registered" : "no user file",
                                                       c.flipsInsideTheImage ? "flip inside" : "flip about the origin",
                                                       "shutdown"}));
    }
}

// Start-up registers the built-in cursor picture, unless the game's assets bring their own.
TEST_F(EngineMainTest, StartUpRegistersTheBuiltInCursorPictureUnlessTheGameHasOne) {
    const std::string line = std::string("--multiple -wd=") + mFolder;
    for (bool own : {false, true}) {
        SCOPED_TRACE(own ? "game's own picture" : "built-in picture");
        if (own) Write("assets/__systemcursor__.png", "own");
        run = ShellRun();
        run.onInit = [](ShellRun& r) {
            const std::shared_ptr<TTexture> cursor = TTexture::Get(kSystemCursorImageName);
            r.calls.push_back(cursor ? "cursor picture found" : "no cursor picture");
            if (cursor) {
                cursor->LoadNow();
                r.calls.push_back(cursor->GetLoadState() == kAssetLoaded
                                      ? "loaded " + std::to_string(cursor->GetWidth()) + "x" +
                                            std::to_string(cursor->GetHeight())
                                      : "not a picture");
            }
            GetPlatform()->Quit(0);
        };
        EXPECT_EQ(Start(line.c_str()), 0);
        EXPECT_EQ(run.calls, (std::vector<std::string>{"init", "cursor picture found",
                                                       own ? "not a picture" : "loaded 32x32", "shutdown"}));
    }
}

// The display state reports the sample count the device took, after the refused higher counts, and render targets
// then get a depth surface of their own (the device's own one is multisampled).
TEST_F(EngineMainTest, DisplayStateReportsTheMultisampleTheDeviceGives) {
    struct Case {
        const char* name;
        D3DMULTISAMPLE_TYPE offered;
        int reported;
        D3DFORMAT renderTargetDepth;
    } cases[] = {
        {"device offers 4 samples", D3DMULTISAMPLE_4_SAMPLES, 4, D3DFMT_D16},
        {"device offers no multisampling", D3DMULTISAMPLE_NONE, 0, D3DFMT_D24S8},
    };
    static const Case* current = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        current = &c;
        run = ShellRun();
        run.multisample = 6;
        run.beforeDisplay = [](ShellRun&) {
            auto* d3d = static_cast<Direct3D9*>(framework::GetD3D9Object());
            if (current->offered != D3DMULTISAMPLE_NONE)
                d3d->GetAdapter()->SetMultiSampleSupport(current->offered, true);
        };
        run.onInit = [](ShellRun& r) {
            int samples = -1;
            GetPlatform()->GetDisplayState(nullptr, nullptr, nullptr, nullptr, &samples);
            r.calls.push_back("samples " + std::to_string(samples));
            const std::shared_ptr<TTexture> target = TTexture::Create(16, 16, true, 1);
            TRenderer* renderer = TRenderer::Instance();
            if (renderer->BeginRenderTarget(target)) {
                IDirect3DSurface9* depth = nullptr;
                D3DSURFACE_DESC desc{};
                if (framework::GetD3D9Device()->GetDepthStencilSurface(&depth) >= 0) {
                    depth->GetDesc(&desc);
                    depth->Release();
                }
                r.calls.push_back("target depth " + std::to_string(desc.Format));
                renderer->EndRenderTarget();
            }
            GetPlatform()->Quit(0);
        };
        EXPECT_EQ(Start("--multiple"), 0);
        EXPECT_EQ(run.calls,
                  (std::vector<std::string>{"init", "samples " + std::to_string(c.reported),
                                            "target depth " + std::to_string(c.renderTargetDepth), "shutdown"}));
    }
}

// The device framework offers the adapter's device to the engine, which refuses it, with the reason in the log, when
// it lacks what drawing needs.
TEST_F(EngineMainTest, DeviceAcceptanceChecksWhatDrawingNeeds) {
    using Use = Adapter::Use;
    struct Case {
        const char* name;
        void (*adjust)(Adapter& adapter);
        const char* setting;
        bool accepted;
        const char* logLine;
    } cases[] = {
        {"the adapter as it is", [](Adapter&) {}, "", true, nullptr},
        {"no greater-or-equal alpha test",
         [](Adapter& a) {
             D3DCAPS9 caps = a.Caps();
             caps.AlphaCmpCaps &= ~D3DPCMPCAPS_GREATEREQUAL;
             a.SetCaps(caps);
         },
         "", false, "Device failed: No support for alpha test D3DCMP_GREATEREQUAL"},
        {"no alpha test needed",
         [](Adapter& a) {
             D3DCAPS9 caps = a.Caps();
             caps.AlphaCmpCaps = 0;
             a.SetCaps(caps);
         },
         "disablealphatest", true, nullptr},
        {"no texture format",
         [](Adapter& a) {
             for (D3DFORMAT f :
                  {D3DFMT_X8R8G8B8, D3DFMT_X8B8G8R8, D3DFMT_R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_X4R4G4B4})
                 a.SetSupport(Use::kTexture, f, false);
         },
         "", false, nullptr},
        {"no blending", [](Adapter& a) { a.SetSupport(Use::kBlending, D3DFMT_X8R8G8B8, false); }, "", false,
         "Device failed: No support for alpha blending."},
        {"no wrapping with mipmaps", [](Adapter& a) { a.SetSupport(Use::kWrapAndMip, D3DFMT_X8R8G8B8, false); }, "",
         false, "Device failed: No support for texture wrapping and mipmapping."},
        {"no render target in the back buffer's format",
         [](Adapter& a) { a.SetSupport(Use::kRenderTarget, D3DFMT_X8R8G8B8, false); }, "", false,
         "Device failed: No support for render target textures."},
        {"no dynamic textures",
         [](Adapter& a) {
             D3DCAPS9 caps = a.Caps();
             caps.Caps2 = 0;
             a.SetCaps(caps);
         },
         "", false, "Device failed: No support for dynamic textures."},
        {"pixel shader 1.1 when shaders are needed",
         [](Adapter& a) {
             D3DCAPS9 caps = a.Caps();
             caps.PixelShaderVersion = D3DPS_VERSION(1, 1);
             a.SetCaps(caps);
         },
         "needshaders", false, "Device failed: No support for pixel shader 1.4."},
    };
    static const Case* current = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        current = &c;
        run = ShellRun();
        run.beforeDisplay = [](ShellRun&) {
            current->adjust(*static_cast<Direct3D9*>(framework::GetD3D9Object())->GetAdapter());
        };
        run.onInit = [](ShellRun&) { GetPlatform()->Quit(0); };
        if (*c.setting) SetSetting(c.setting, "1");
        EXPECT_EQ(Start("--multiple"), c.accepted ? 0 : -1);
        const std::vector<std::string> log = LogLines();
        const int done = Find(log, "Start-up: game init done");
        EXPECT_EQ(done >= 0, c.accepted);
        if (c.logLine) {
            EXPECT_GE(Find(log, c.logLine), 0);
        } else {
            const int failed = Find(log, "Device failed");
            if (failed >= 0) ADD_FAILURE() << "refused: [" << log[static_cast<std::size_t>(failed)] << "]";
        }
        std::filesystem::remove(std::string(mFolder) + "/Vantrell/Tessary Application/logfile.txt");
        // A refused device posts the quit that ends the program; the next run in this process must not take it.
        MSG left;
        while (PeekMessage(&left, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
}

// Holds the loader in its load work until the gate opens.
class TBlockingAsset : public TAsset {
public:
    bool Process() override {
        started = true;
        while (!gate) host::SleepMs(1);
        return true;
    }
    std::atomic<bool> started{false};
    std::atomic<bool> gate{false};
};

// A custom cursor whose picture still waits behind other work in the loader's queue is loaded before it is set, here
// under the renderer lock as a device reset sets it. A helper opens the loader's way only once the main thread has
// given that lock up, which it does only while it waits for a load.
TEST_F(EngineMainTest, CursorPictureStillQueuedIsLoadedBeforeItIsSet) {
    static const std::uint32_t kPicture[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x80FFFFFFu};
    static std::vector<std::uint8_t> png;
    TMemoryImageSink sink;
    ASSERT_TRUE(EncodePng(sink, "cursor.png", 2, 2, 8, reinterpret_cast<const std::uint8_t*>(kPicture)));
    png = sink.Bytes();
    run.onInit = [](ShellRun& r) {
        RegisterMemoryFile("cursor.png", png.data(), static_cast<std::uint32_t>(png.size()));
        auto blocker = std::make_shared<TBlockingAsset>();
        TLoader::GetInstance()->QueueAsset(blocker, false);
        while (!blocker->started) host::SleepMs(1);
        const std::shared_ptr<TTexture> cursor = TTexture::Get("cursor.png");
        std::thread opener;
        {
            TRendererLockScope rendererLock;
            opener = std::thread([&blocker] {
                TRendererLockScope taken;
                blocker->gate = true;
            });
            GetPlatform()->SetCursor(cursor, 1, 0);
        }
        opener.join();
        const auto& image = static_cast<DeviceBase*>(framework::GetD3D9Device())->Cursor();
        r.calls.push_back(image.pixels == std::vector<std::uint32_t>(kPicture, kPicture + 4) ? "cursor set"
                                                                                             : "cursor missing");
        r.calls.push_back("hot spot " + std::to_string(image.hotX) + "," + std::to_string(image.hotY));
        GetPlatform()->Quit(0);
    };
    EXPECT_EQ(Start("--multiple"), 0);
    EXPECT_EQ(run.calls, (std::vector<std::string>{"init", "cursor set", "hot spot 1,0", "shutdown"}));
}

// The platform's generator gives 0xFFFFFFC9 as the 36th draw after this seed: scaled by 2^-32 to a float it would
// round up to 1.
TEST_F(EngineMainTest, RandFloatStaysBelowOneForTheTopDraws) {
    static float drawn = -1.0f;
    run.onInit = [](ShellRun&) {
        TPlatform* platform = GetPlatform();
        platform->GetData()->random.InitGenRand(508205);
        for (int i = 0; i < 35; ++i) platform->Random();
        drawn = platform->RandFloat();
        platform->Quit(0);
    };
    EXPECT_EQ(Start("--multiple"), 0);
    EXPECT_GE(drawn, 0.999999f);
    EXPECT_LT(drawn, 1.0f);
}

// A global of the running window script as text; "nil" when unset.
std::string WindowScriptGlobal(const char* name) {
    lua_State* L = GetPlatform()->GetWindowManager()->GetScript()->GetLuaState();
    TLuaStackGuard guard(L);
    lua_getglobal(L, name);
    return lua_isnil(L, -1) ? "nil" : LuaToString(L, -1).CStr();
}

// Lua's widest call saturates both bounds to the int range: every draw stays inside it, on both sides of 0.
TEST_F(EngineMainTest, WindowScriptRandRangeOverTheWholeIntRange) {
    static std::string spread;
    run.onInit = [](ShellRun&) {
        GetPlatform()->GetData()->random.InitGenRand(20261214);
        EXPECT_TRUE(GetPlatform()->GetWindowManager()->GetScript()->DoLuaString(
            "local lo, hi = 0, 0\n"
            "for i = 1, 200 do\n"
            "  local r = RandRange(-2^31, 2^31)\n"
            "  assert(r >= -2^31 and r < 2^31 and r % 1 == 0, r)\n"
            "  if r < lo then lo = r end\n"
            "  if r > hi then hi = r end\n"
            "end\n"
            "gSpread = tostring(lo < -2^30 and hi > 2^30)"));
        spread = WindowScriptGlobal("gSpread");
        GetPlatform()->Quit(0);
    };
    EXPECT_EQ(Start("--multiple"), 0);
    EXPECT_EQ(spread, "true");
}

// A Lua keyframe of an animation played while the engine runs runs its command in the window script, where the
// animation helpers and the instance's gAnimData entry are.
TEST_F(EngineMainTest, LuaKeyFramesRunInTheWindowScript) {
    static std::string ran, entry, frame;
    run.onInit = [](ShellRun&) {
        auto timeline = std::make_shared<TKeyFramedAnimation>("blink", 50);
        T2dKeyFrame lua;
        lua.kind = T2dKeyFrame::kLua;
        lua.argument = "gKeyFrameRan = thisAnim.current.kf; GotoFrame(2)";
        timeline->AddKeyFrame(lua);
        T2dKeyFrame skipped;
        skipped.kind = T2dKeyFrame::kFrame;
        skipped.frame = 1;
        timeline->AddKeyFrame(skipped);
        T2dKeyFrame target = skipped;
        target.frame = 7;
        timeline->AddKeyFrame(target);
        timeline->Finish();

        TClockPtr clock = MakeClock();
        clock->Start();
        auto instance = T2dAnimationInstance::Create(timeline, clock);
        instance->Update();
        ran = WindowScriptGlobal("gKeyFrameRan");
        ASSERT_TRUE(GetPlatform()->GetWindowManager()->GetScript()->DoLuaString(
            TString::Format("gEntry = type(gAnimData['%s'])", instance->GetLuaKey())));
        entry = WindowScriptGlobal("gEntry");
        frame = std::to_string(instance->GetFrame());
        GetPlatform()->Quit(0);
    };
    EXPECT_EQ(Start("--multiple"), 0);
    EXPECT_EQ(ran, "0");
    EXPECT_EQ(entry, "table");
    EXPECT_EQ(frame, "7") << "GotoFrame jumped past keyframe 1";
}

// The host layer's diagnostics reach the debug log, not only stderr.
TEST_F(EngineMainTest, HostErrorsReachTheDebugLog) {
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    EXPECT_NE(Start("--multiple"), 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    EXPECT_EQ(run.calls, (std::vector<std::string>{"init", "shutdown"}));
    const std::vector<std::string> log = LogLines();
    EXPECT_GE(Find(log, "Framework: the main window could not be made"), 0);
    EXPECT_GE(Find(log, "vtInit returned FALSE"), 0);
}

// Asks for the store while the store is being deleted, as a handler's teardown may.
class LateAskingHandler : public TGameStateHandler {
public:
    explicit LateAskingHandler(std::vector<std::string>* out) : mOut(out) {}
    ~LateAskingHandler() override {
        mOut->push_back(GetGameState() ? "store made again" : "no store");
        mOut->push_back(GetPlatform() ? "facade stands" : "no facade");
    }
    bool SetValue(const char*, const char*) override { return false; }

private:
    std::vector<std::string>* mOut;
};

// The outline scratch storage is the program's; shutting the platform down gives it back.
TEST_F(EngineMainTest, ShutdownFreesTheSilhouetteStorage) {
    static std::size_t grown = 0;
    run.onInit = [](ShellRun&) {
        // Normals of both signs towards the eye: one segment crosses the triangle.
        TVertex3d triangle[3] = {};
        const float corners[3][2] = {{0.0f, 0.0f}, {0.5f, 0.0f}, {0.0f, 0.5f}};
        for (int i = 0; i < 3; ++i) {
            triangle[i].position = TVec3(corners[i][0], corners[i][1], 0.5f);
            triangle[i].normal = TVec3(0.0f, 0.0f, i == 0 ? -1.0f : 1.0f);
        }
        std::uint32_t count = 0;
        TSilhouette(1.0f, TColor(0, 0, 0, 1), TSilhouette::TCamera::Current()).Build(triangle, 3, nullptr, 0, count);
        grown = TSilhouette::RibbonCapacity();
        GetPlatform()->Quit(0);
    };
    EXPECT_EQ(Start("--multiple"), 0);
    EXPECT_GT(grown, 0u);
    EXPECT_EQ(TSilhouette::RibbonCapacity(), 0u);
}

// The store lives from the first request under the facade until the shutdown deletes it, and is not made again
// while the facade is still being torn down.
TEST_F(EngineMainTest, GameStateIsNotMadeAgainAfterItsDeletion) {
    static std::vector<std::string> seen;
    seen.clear();
    run.onInit = [](ShellRun&) {
        TGameState* state = GetGameState();
        seen.push_back(state && state == GetGameState() ? "one store" : "no store");
        if (state) seen.push_back(state->GetState("cmdline").CStr());
        AddGameStateHandler(new LateAskingHandler(&seen));
        GetPlatform()->Quit(0);
    };
    EXPECT_EQ(Start("--multiple"), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"one store", "--multiple", "no store", "facade stands"}));
    EXPECT_EQ(GetGameState(), nullptr);
}

// A forced loss runs lost, then reset (loader paused, renderer told "reset begins" before the reset tasks run),
// and drawing goes on afterwards.
class RecordTask : public TTask {
public:
    explicit RecordTask(std::vector<std::string>* out) : mOut(out) {}
    bool Run() override {
        mOut->push_back("reset tasks, renderer event " +
                        std::to_string(TRendererImpl::GetCurrent()->GetLastDeviceEvent()));
        return true;
    }

private:
    std::vector<std::string>* mOut;
};

TEST_F(EngineMainTest, ForcedDeviceLossResetsInOrder) {
    static std::vector<std::string> steps;
    steps.clear();
    static int lostAt = 0;
    run.onInit = [](ShellRun&) { GetPlatform()->AddDeviceResetTask(new RecordTask(&steps)); };
    run.onFrame = [](ShellRun& r) {
        if (r.frames == 2 && lostAt == 0) {
            lostAt = r.frames;
            steps.push_back("lost");
            framework::ForceDeviceLost(true);
        }
        if (lostAt && r.frames >= lostAt + 3) PostMessage(framework::GetHWND(), WM_CLOSE, 0, 0);
    };
    EXPECT_EQ(Start("--multiple"), 0);
    EXPECT_EQ(steps, (std::vector<std::string>{"lost", "reset tasks, renderer event 1"}));
    EXPECT_GE(run.frames, lostAt + 3);
}

// Runs the engine drawing a red texture each frame, with change called from the second frame's update; answers
// for each frame drawn whether it came before or after the change and whether the texture showed.
std::shared_ptr<TTexture> gRedTexture;
std::vector<std::string> gDrawnFrames;
int gChangedAt = 0;
void (*gChange)() = nullptr;

void MakeRedTexture(ShellRun&) {
    gRedTexture = TTexture::Create(2, 2, true, 4);
    ASSERT_NE(gRedTexture, nullptr);
    std::uint32_t* pixels = nullptr;
    std::int32_t pitch = 0;
    ASSERT_TRUE(gRedTexture->Lock(&pixels, &pitch, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) pixels[y * pitch + x] = 0xFFFF0000u;
    gRedTexture->Unlock();
}

void DrawRedTexture(ShellRun&) {
    TRenderer* renderer = TRenderer::Instance();
    if (!renderer->BeginDraw()) return;
    IDirect3DDevice9* device = framework::GetD3D9Device();
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
    if (renderer->Begin2d()) {
        renderer->Get2dEffect()->SetBlendMode(kBlendOpaque);
        gRedTexture->Draw(TDrawSpec(TVec2(16.0f, 16.0f), 1.0f, 16.0f, TDrawSpec::kAnchor));
        renderer->End2d();
    }
    renderer->GetData()->GetDrawCache()->Flush();
    std::uint32_t width = 0;
    const std::vector<std::uint32_t> pixels = host::testing::ReadRenderTarget(device, &width);
    const bool drawn = width > 24 && (pixels[24 * width + 24] & 0xFFFFFFu) == 0xFF0000u;
    gDrawnFrames.push_back(std::string(gChangedAt != 0 ? "after, " : "before, ") + (drawn ? "drawn" : "cleared only"));
    renderer->EndDraw(1);
}

void ChangeOnSecondFrame(ShellRun& r) {
    if (r.frames == 2 && gChangedAt == 0) {
        gChangedAt = r.frames;
        gChange();
    }
    const auto after = std::count_if(gDrawnFrames.begin(), gDrawnFrames.end(),
                                     [](const std::string& f) { return f.rfind("after", 0) == 0; });
    if (gChangedAt != 0 && (after >= 2 || r.frames >= gChangedAt + 10)) GetPlatform()->Quit(0);
}

class EngineDrawingTest : public EngineMainTest {
protected:
    std::vector<std::string> DrawAround(void (*change)()) {
        gDrawnFrames.clear();
        gChangedAt = 0;
        gChange = change;
        run.onInit = MakeRedTexture;
        run.onDraw = DrawRedTexture;
        run.onFrame = ChangeOnSecondFrame;
        EXPECT_EQ(Start("--multiple"), 0);
        gRedTexture.reset();
        return gDrawnFrames;
    }
    // Two frames drawn before the change, then at least two after it, every one showing the texture.
    static void ExpectAllDrawn(const std::vector<std::string>& frames) {
        EXPECT_EQ(std::count(frames.begin(), frames.end(), "before, drawn"), 2) << ::testing::PrintToString(frames);
        EXPECT_GE(std::count(frames.begin(), frames.end(), "after, drawn"), 2) << ::testing::PrintToString(frames);
        EXPECT_EQ(std::count(frames.begin(), frames.end(), "after, cleared only"), 0)
            << ::testing::PrintToString(frames);
    }
};

// A display mode set again runs lost, then reset, through the framework; the frames drawn after it show what
// they draw, not only their clear.
TEST_F(EngineDrawingTest, FramesDrawnAfterADisplayModeChangeShowTheirContent) {
    ExpectAllDrawn(DrawAround([] { ASSERT_TRUE(GetPlatform()->SetDisplayMode(320, 240, false, false, 0)); }));
}

// A device lost outright (the framework marks it so when a present fails) is reset at the framework's next frame;
// the textures the reset brings back show in the frames after it.
TEST_F(EngineDrawingTest, FramesDrawnAfterADeviceLossAndResetShowTheirTextures) {
    ExpectAllDrawn(DrawAround([] { framework::ForceDeviceLost(true); }));
}

// The host's channel named on the command line: a Qorin GameReady reaches the host and holds the game, and the
// engine clock stands still until the host's resume command comes in over the channel.
TEST_F(EngineMainTest, PortalHostPauseStopsTheEngineClock) {
    int sockets[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
    TFakeEngineTime time(5000);
    std::uint32_t frozenAt = 0;
    run.onInit = [&](ShellRun& r) {
        GetGameState()->SetStateInt("windowmessage", kPortalNewGame);
        GetGameState()->SetState("gamemode", "normal");
        frozenAt = GetPlatform()->GetTime();
        time.Advance(3000);
        r.calls.push_back(GetPlatform()->GetTime() == frozenAt ? "frozen" : "running");
        const unsigned char resume[8] = {kPortalResume};
        ASSERT_EQ(write(sockets[1], resume, sizeof resume), 8);
    };
    run.onFrame = [&](ShellRun& r) {
        if (GetPortalBridge().IsHostPaused()) return;
        time.Advance(100);
        r.calls.push_back(std::to_string(GetPlatform()->GetTime() - frozenAt));
        GetPlatform()->Quit(0);
    };
    const std::string line = "--multiple -qorin -portal=fd:" + std::to_string(sockets[0]);
    EXPECT_EQ(Start(line.c_str()), 0);
    EXPECT_EQ(run.calls, (std::vector<std::string>{"init", "frozen", "100", "shutdown"}));

    char pieces[256] = {};
    const ssize_t got = recv(sockets[1], pieces, sizeof pieces, MSG_DONTWAIT);
    ASSERT_GT(got, 0);
    EXPECT_EQ(got % 8, 0);
    EXPECT_STREQ(pieces, "GameReady(\"<data><mode>normal</mode></data>\")");
    close(sockets[1]);
}

// A host pause under "-pq=" lets the mouse go and shows the system arrow in place of the hidden engine cursor; the
// resume brings the engine cursor back.
TEST_F(EngineMainTest, PortalHostPauseFreesTheMouseAndShowsTheArrow) {
    const HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    const auto shownCount = [] {
        const int count = ShowCursor(1) - 1;
        ShowCursor(0);
        return count;
    };
    run.onInit = [&](ShellRun& r) {
        GetGameState()->SetStateInt("windowmessage", kPortalNewGame);
        SetCursor(nullptr);
        SetCapture(framework::GetHWND());
        GetGameState()->SetStateInt("windowmessage", kPortalPause);
        r.calls.push_back(GetPortalBridge().IsHostPaused() ? "paused" : "running");
        r.calls.push_back(GetCapture() ? "captured" : "free");
        r.calls.push_back(GetCursor() == arrow && shownCount() >= 0 ? "arrow" : "no arrow");
        r.calls.push_back(GetPlatform()->GetData()->cursorVisible ? "engine cursor" : "engine cursor hidden");
        GetGameState()->SetStateInt("windowmessage", kPortalResume);
        r.calls.push_back(GetPlatform()->GetData()->cursorVisible && shownCount() >= 0 ? "engine cursor" : "hidden");
        GetPlatform()->Quit(0);
    };
    EXPECT_EQ(Start("--multiple -pq=1"), 0);
    EXPECT_EQ(run.calls, (std::vector<std::string>{"init", "paused", "free", "arrow", "engine cursor hidden",
                                                   "engine cursor", "shutdown"}));
}

}  // namespace enginemain_test
}  // namespace TS50
