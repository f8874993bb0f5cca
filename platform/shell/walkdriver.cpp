#include "platform/shell/walkdriver.h"

#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/asset/loader.h"
#include "core/base/debuglog.h"
#include "core/base/random.h"
#include "core/image/imagecodec.h"
#include "core/image/imagestream.h"
#include "core/particle/particlefunction.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"
#include "core/sound/soundmanager.h"
#include "core/system/commandline.h"
#include "core/walk/walkclock.h"
#include "host/d3d9/devicebase.h"
#include "host/dsound/output.h"
#include "host/framework/framework.h"
#include "host/os/clock.h"
#include "host/win/keys.h"
#include "host/win/messages.h"
#include "host/win/window.h"
#include "platform/shell/hostplatformdata.h"

namespace fw = host::framework;

namespace TS50 {

namespace {

TWalkDriver* gDriver = nullptr;

// The virtual key of a key name, or 0.
int NamedKey(const TString& name) {
    static const struct {
        const char* name;
        int key;
    } kKeys[] = {
        {"Enter", host::VK_RETURN},  {"Escape", host::VK_ESCAPE}, {"Tab", host::VK_TAB},   {"Backspace", host::VK_BACK},
        {"Delete", host::VK_DELETE}, {"Space", host::VK_SPACE},   {"Left", host::VK_LEFT}, {"Right", host::VK_RIGHT},
        {"Up", host::VK_UP},         {"Down", host::VK_DOWN},     {"Home", host::VK_HOME}, {"End", host::VK_END},
    };
    for (const auto& key : kKeys)
        if (std::strcmp(name.CStr(), key.name) == 0) return key.key;
    if (name.CStr()[0] == 'F') {
        const int number = std::atoi(name.CStr() + 1);
        if (number >= 1 && number <= 12 && name.ByteLength() <= 3) return host::VK_F1 + number - 1;
    }
    return 0;
}

// The character a named key also types (the host sends one for these), or 0.
int TypedByNamedKey(int key) {
    switch (key) {
        case host::VK_RETURN:
            return '\r';
        case host::VK_ESCAPE:
            return 0x1B;
        case host::VK_TAB:
            return '\t';
        case host::VK_BACK:
            return 0x08;
        case host::VK_SPACE:
            return ' ';
        default:
            return 0;
    }
}

// Wall time for the frame times, finer than the host clock's milliseconds.
std::uint64_t WallMicroseconds() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// Gives the frame times the walk's input delivery it spans: the game's handling of it, a frame's work.
class TInputTimer {
public:
    explicit TInputTimer(TFrameTimes& times) : mTimes(times), mStart(WallMicroseconds()) {}
    ~TInputTimer() { mTimes.Input(mStart, WallMicroseconds()); }
    TInputTimer(const TInputTimer&) = delete;
    TInputTimer& operator=(const TInputTimer&) = delete;

private:
    TFrameTimes& mTimes;
    std::uint64_t mStart;
};

// The sample content's index lies beside the archive it was made with, which the assets folder holds or links to.
TString IndexBesideArchive(const TString& assetsFolder) {
    char* archive = realpath((assetsFolder + "sample.vtp").CStr(), nullptr);
    if (!archive) return TString();
    std::string path(archive);
    std::free(archive);
    return TString((path.substr(0, path.rfind('/') + 1) + "sample.index").c_str());
}

}  // namespace

bool TWalkDriver::IsAsked(const TCommandLine& line) {
    for (const auto& [key, value] : line.OptionPairs())
        if (key == "playthrough" && value.IsNotEmpty()) return true;
    return false;
}

void TWalkDriver::PrepareSound() { host::dsound::SelectOutput(host::dsound::OutputKind::kNull); }

std::unique_ptr<TWalkDriver> TWalkDriver::Start(THostPlatformData& data, const TCommandLine& line) {
    TWalkOptions options = TWalkOptions::FromPairs(line.OptionPairs(), data.userDataFolder, data.startupFolder);
    if (!options.IsOn()) return nullptr;
    if (options.sampleIndex.IsEmpty()) options.sampleIndex = IndexBesideArchive(data.assetsFolder);
    std::unique_ptr<TWalkDriver> driver(new TWalkDriver(data, options));
    driver->mRunner->Start();
    return driver;
}

TWalkDriver::TWalkDriver(THostPlatformData& data, const TWalkOptions& options) : mData(data), mOptions(options) {
    gDriver = this;
    mWallStart = host::GetTimeMs64();
    mRefresh = std::make_unique<TRefreshGrid>(mWallStart, options.stepMs);
    mClock = std::make_unique<TWalkClock>(options.stepMs);
    fw::SetFrameClock(&TWalkDriver::FrameSeconds);
    host::SetMessageClock(&TWalkDriver::MessageTime);
    srand(options.seed);
    data.random.InitGenRand(options.seed);
    SeedParticleRandom(options.seed);
    DebugOut(TString::Format("Walk: %s, %u ms a frame, seed %u%s.", options.file, options.stepMs, options.seed,
                             options.pace ? ", at real speed" : ""));
    mRunner = std::make_unique<TWalkRunner>(options, *this);
    if (options.frameTimes) {
        mMainThread = std::this_thread::get_id();
        // Only the main thread's waits count: they are what holds a frame up.
        TLoader::SetTestHook([this](TLoader::TEvent event, const TAsset*) {
            if (event != TLoader::TEvent::kWaitStarted && event != TLoader::TEvent::kWaitEnded) return;
            if (std::this_thread::get_id() != mMainThread) return;
            const std::uint64_t now = WallMicroseconds();
            if (event == TLoader::TEvent::kWaitStarted) {
                mWaitStartUs = now;
                return;
            }
            mTimes.Waited(mWaitStartUs, now);
        });
    }
}

TWalkDriver::~TWalkDriver() {
    if (mOptions.frameTimes) TLoader::SetTestHook(nullptr);
    mRunner.reset();
    SetDry(false);
    fw::SetFrameClock(nullptr);
    host::SetMessageClock(nullptr);
    mClock.reset();
    if (gDriver == this) gDriver = nullptr;
}

// The framework reads its clock once per frame, before the frame moves: that read is the tick.
double TWalkDriver::FrameSeconds() {
    TWalkDriver* driver = gDriver;
    if (!driver) return 0.0;
    driver->mClock->Advance();
    if (driver->mOptions.pace) {
        const std::uint64_t now = host::GetTimeMs64();
        const std::uint64_t due = driver->mRefresh->Next(now);
        if (due > now) {
            const std::uint64_t before = WallMicroseconds();
            host::SleepMs(static_cast<std::uint32_t>(due - now));
            driver->mTimes.Paced(before, WallMicroseconds());
        }
    }
    return driver->mClock->GetElapsedMs() / 1000.0;
}

std::uint32_t TWalkDriver::MessageTime() { return gDriver ? gDriver->mClock->Now() : 0; }

void TWalkDriver::BeforeUpdate() {
    // The walk's input of this frame belongs to it: a click can build a scene.
    if (!mOptions.frameTimes) {
        mRunner->Frame();
        return;
    }
    mTimes.StartFrame(mRunner->GetFrame() + 1, WallMicroseconds());
    // The walk's waits for the game's threads (the loader to go idle before a screenshot, a score reply) are its
    // own: the game never waits for them, and no player's frame holds them.
    mTimes.StepStarted(WallMicroseconds());
    mRunner->Frame();
    mTimes.StepEnded(WallMicroseconds());
}

void TWalkDriver::WriteFrameTimes() const {
    std::FILE* file = std::fopen((mOptions.folder + "/frames.txt").CStr(), "w");
    if (!file) {
        DebugOut(TString::Format("Walk: the frame times %s/frames.txt cannot be written.", mOptions.folder));
        return;
    }
    std::fputs(
        "# frame, wall microseconds, microseconds waiting for the loader, waits, microseconds slept for pace, "
        "microseconds of the walk's own work\n",
        file);
    for (const TFrameTime& time : mTimes.Frames())
        std::fprintf(file, "%u %u %u %u %u %u\n", time.frame, time.frameUs, time.waitUs, time.waits, time.paceUs,
                     time.harnessUs);
    std::fclose(file);
}

void TWalkDriver::AfterUpdate() {
    // The sound thread's pass, then the output's time for one frame, so that sounds end by game time.
    const std::uint64_t before = WallMicroseconds();
    if (TSoundManager* sound = TSoundManager::Instance()) sound->UpdateStreams();
    mTimes.WalkWork(before, WallMicroseconds());
    // Nothing listens to the mix: the sounds only move on, so they end by game time.
    if (host::dsound::NullOutput* output = host::dsound::GetNullOutput()) output->SkipMs(mOptions.stepMs);
}

void TWalkDriver::SetDry(bool dry) {
    if (auto* device = dynamic_cast<host::DeviceBase*>(fw::GetD3D9Device())) device->SetDryFrames(dry);
}

void TWalkDriver::BeforeDraw() {
    TRenderer* renderer = TRenderer::Instance();
    if (mShotState == TShotState::kWanted && renderer) {
        const std::uint64_t before = WallMicroseconds();
        // One capture texture serves every shot of the run: making and clearing a frame-sized texture per shot
        // costs more than drawing the frame.
        const auto width = static_cast<std::uint32_t>(mData.width), height = static_cast<std::uint32_t>(mData.height);
        if (!mCapture || mCapture->GetWidth() != width || mCapture->GetHeight() != height)
            mCapture = TTexture::Create(width, height, false, 0);
        if (mCapture) {
            renderer->SetCaptureTexture(mCapture);
            mShotState = TShotState::kCapturing;
        } else {
            DebugOut(TString::Format("Walk: no texture for the screenshot %s.", mShotPath));
            mShotState = TShotState::kNone;
        }
        mTimes.WalkWork(before, WallMicroseconds());
    }
    mDrawKept = mOptions.pace || !mOptions.dryFrames || mShotState != TShotState::kNone;
    SetDry(!mDrawKept);
    mDrawStart = host::GetTimeMs64();
}

void TWalkDriver::AfterDraw() {
    if (mDrawKept) mDrawnFrameMs.push_back(static_cast<std::uint32_t>(host::GetTimeMs64() - mDrawStart));
    TRenderer* renderer = TRenderer::Instance();
    // The renderer lets go of the capture once the frame's back buffer has been copied into it.
    if (mShotState != TShotState::kCapturing || !renderer || renderer->GetCaptureTexture()) return;
    const std::uint64_t before = WallMicroseconds();
    if (!KeepShot()) DebugOut(TString::Format("Walk: the screenshot %s could not be kept.", mShotPath));
    mShotState = TShotState::kNone;
    mTimes.WalkWork(before, WallMicroseconds());
}

bool TWalkDriver::KeepShot() {
    std::uint32_t* pixels = nullptr;
    std::int32_t pitch = 0;
    mShotPixels.clear();
    mShotWidth = mShotHeight = 0;
    if (!mCapture->Lock(&pixels, &pitch, 1)) return false;
    const int width = static_cast<int>(mCapture->GetWidth()), height = static_cast<int>(mCapture->GetHeight());
    mShotPixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        std::copy_n(pixels + static_cast<std::ptrdiff_t>(y) * pitch, width,
                    mShotPixels.begin() + static_cast<std::ptrdiff_t>(y) * width);
    mCapture->Unlock();
    mShotWidth = width;
    mShotHeight = height;
    if (mShotPath.IsEmpty()) return true;
    TMemoryImageSink sink;
    if (!EncodePng(sink, mShotPath.CStr(), static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                   static_cast<std::uint32_t>(width) * 4, reinterpret_cast<const std::uint8_t*>(mShotPixels.data())))
        return false;
    std::FILE* file = std::fopen(mShotPath.CStr(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(sink.Bytes().data(), 1, sink.Bytes().size(), file) == sink.Bytes().size();
    return std::fclose(file) == 0 && written;
}

int TWalkDriver::Finish(int programExitCode) {
    if (mFinished) return mRunner->IsDone() ? mRunner->GetExitCode() : programExitCode;
    mFinished = true;
    mCapture.reset();
    mRunner->ProgramEnded();
    if (mOptions.frameTimes) WriteFrameTimes();
    std::vector<std::uint32_t> drawn = mDrawnFrameMs;
    std::sort(drawn.begin(), drawn.end());
    auto at = [&drawn](double part) {
        return drawn.empty() ? 0u : drawn[std::min(drawn.size() - 1, static_cast<std::size_t>(part * drawn.size()))];
    };
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    mRunner->WriteStatistics(TString::Format(
        "game time %u ms\nticks %u\nframes drawn %u\nwall time %u ms\npeak memory %u KB\n"
        "drawn frame ms: min %u, median %u, 90th percentile %u, 99th percentile %u, max %u\n",
        mClock->GetElapsedMs(), mClock->GetTicks(), static_cast<std::uint32_t>(drawn.size()),
        static_cast<std::uint32_t>(host::GetTimeMs64() - mWallStart), static_cast<std::uint32_t>(usage.ru_maxrss),
        at(0.0), at(0.5), at(0.9), at(0.99), drawn.empty() ? 0u : drawn.back()));
    const int walkCode = mRunner->GetExitCode();
    return walkCode != kWalkPassed ? walkCode : programExitCode;
}

void TWalkDriver::Send(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    if (host::HWND window = fw::GetHWND())
        host::SendMessage(window, message, static_cast<host::WPARAM>(wParam), static_cast<host::LPARAM>(lParam));
}

// The walk's mouse is a person's: it goes the device's way through the windowing layer, so the host's pointer,
// capture and hover and leave tracking follow it.
void TWalkDriver::MouseMove(int x, int y) {
    const TInputTimer timer(mTimes);
    mMouseX = x;
    mMouseY = y;
    int ox = 0, oy = 0;
    mData.GetLetterboxOffset(&ox, &oy);
    int wx = x + ox, wy = y + oy;
    mData.BackBufferToWindow(&wx, &wy);
    if (host::HWND window = fw::GetHWND()) host::SendPointerMove(window, wx, wy);
}

void TWalkDriver::MouseButton(int button, bool down) {
    static const int kButtons[] = {host::VK_LBUTTON, host::VK_RBUTTON, host::VK_MBUTTON};
    const TInputTimer timer(mTimes);
    int ox = 0, oy = 0;
    mData.GetLetterboxOffset(&ox, &oy);
    int wx = mMouseX + ox, wy = mMouseY + oy;
    mData.BackBufferToWindow(&wx, &wy);
    if (host::HWND window = fw::GetHWND())
        host::SendPointerButton(window, kButtons[std::clamp(button, 0, 2)], down, wx, wy);
}

void TWalkDriver::MouseLeave() {
    const TInputTimer timer(mTimes);
    if (host::HWND window = fw::GetHWND()) host::SendPointerLeave(window);
}

bool TWalkDriver::Key(const TString& key) {
    const TInputTimer timer(mTimes);
    int virtualKey = NamedKey(key);
    int typed = TypedByNamedKey(virtualKey);
    if (!virtualKey) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(key.CStr());
        if (key.ByteLength() > 1) {
            // A letter beyond ASCII comes as text input alone, as a keyboard layout's own letters do, with no key
            // of its own pressed. Letters of the 16-bit range only: one text unit each.
            const std::uint32_t character = key.GetChar(0);
            if (key.Length() != 1 || character < 0x80 || character > 0xFFFF ||
                (character >= 0xD800 && character <= 0xDFFF))
                return false;
            Send(host::WM_CHAR, character, 1);
            return true;
        }
        if (key.ByteLength() != 1 || bytes[0] < 0x20 || bytes[0] >= 0x7F) return false;
        typed = bytes[0];
        virtualKey = std::isalnum(typed) ? std::toupper(typed) : 0;
    }
    if (virtualKey) Send(host::WM_KEYDOWN, static_cast<std::uintptr_t>(virtualKey), 1);
    if (typed) Send(host::WM_CHAR, static_cast<std::uintptr_t>(typed), 1);
    if (virtualKey)
        Send(host::WM_KEYUP, static_cast<std::uintptr_t>(virtualKey), static_cast<std::intptr_t>(0xC0000001u));
    return true;
}

void TWalkDriver::RequestShot(const TString& path) {
    mShotPath = path;
    mShotState = TShotState::kWanted;
}

bool TWalkDriver::ShotPixel(int x, int y, std::uint32_t* argb) const {
    if (x < 0 || y < 0 || x >= mShotWidth || y >= mShotHeight) return false;
    *argb =
        mShotPixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(mShotWidth) + static_cast<std::size_t>(x)];
    return true;
}

void TWalkDriver::EndProgram() { mData.PostQuit(0); }

}  // namespace TS50
