#pragma once

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "core/base/tstring.h"
#include "core/walk/walkclock.h"
#include "core/walk/walkrunner.h"

namespace TS50 {

class TCommandLine;
class TTexture;
class THostPlatformData;

// The scripted playthrough in the engine's start-up and frame loop, whichever game entry runs it. Dormant unless
// the command line's "options=" pairs name a walkthrough ("playthrough"). Then:
// - one time source: the engine time, the device framework's frame timing and the window timers read a clock that
//   advances "fixedstep" milliseconds per frame; with "pace", each frame starts on the next refresh of a display
//   showing a frame per step, as the game presenting on the refresh does: a frame that ran long delays the game
//   clock behind the wall clock, and the refreshes it missed are not made up in a burst of frames;
// - one seed: the engine's 15-bit generator, the platform's and the particles' Mersenne Twisters and the walk's
//   Lua generator start from "seed";
// - sound goes to the null output, which nothing listens to: after the game's update, once per frame on the main
//   thread, its voices move on by the frame's time without being mixed;
// - dry frames: update and draw run every frame, but the back buffer gets pixels only on frames the walk keeps
//   (screenshots; every frame with "pace", for a person watching);
// - the walk is resumed once per frame before the game's input is delivered; its keys enter through the main
//   window's procedure, its mouse through the windowing layer's input path, sent at once.
// Main thread only.
class TWalkDriver final : public TWalkInput {
public:
    // True when the line's option pairs set "playthrough": known before the sound manager is made.
    static bool IsAsked(const TCommandLine& line);
    // Before the sound manager is made: its device plays to the null output, without the sound thread.
    static void PrepareSound();
    // After the settings are written and before the game's init: seeds, clocks, and the walk run up to its first
    // frame. Empty when the line's option pairs name no walkthrough.
    static std::unique_ptr<TWalkDriver> Start(THostPlatformData& data, const TCommandLine& line);
    ~TWalkDriver() override;

    void BeforeUpdate();
    void AfterUpdate();
    void BeforeDraw();
    void AfterDraw();
    // The main loop has ended with the program's exit code: the walk's own code when it did not pass. Writes the
    // run's statistics.
    int Finish(int programExitCode);

    TWalkRunner& GetRunner() { return *mRunner; }

    // ---- TWalkInput ----
    void MouseMove(int x, int y) override;
    void MouseButton(int button, bool down) override;
    void MouseLeave() override;
    bool Key(const TString& key) override;
    void RequestShot(const TString& path) override;
    bool IsShotPending() const override { return mShotState != TShotState::kNone; }
    bool ShotPixel(int x, int y, std::uint32_t* argb) const override;
    void EndProgram() override;

private:
    enum class TShotState { kNone, kWanted, kCapturing };

    TWalkDriver(THostPlatformData& data, const TWalkOptions& options);
    static double FrameSeconds();
    static std::uint32_t MessageTime();
    void Send(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
    // Keeps the captured frame's pixels and, when a path was given, saves them.
    bool KeepShot();
    void SetDry(bool dry);
    // With "frametimes": writes the frames' times, one line each.
    void WriteFrameTimes() const;

    THostPlatformData& mData;
    TWalkOptions mOptions;
    std::unique_ptr<TWalkClock> mClock;
    std::unique_ptr<TWalkRunner> mRunner;
    int mMouseX = 0, mMouseY = 0;
    TShotState mShotState = TShotState::kNone;
    TString mShotPath;
    std::shared_ptr<TTexture> mCapture;
    std::vector<std::uint32_t> mShotPixels;
    int mShotWidth = 0, mShotHeight = 0;
    std::uint64_t mWallStart = 0;
    std::unique_ptr<TRefreshGrid> mRefresh;  // with "pace": where each frame starts
    std::uint64_t mDrawStart = 0;
    bool mDrawKept = false;
    std::vector<std::uint32_t> mDrawnFrameMs;
    // With "frametimes": each frame's wall time and what of it is the walk's, the pace sleep's, the loader's.
    TFrameTimes mTimes;
    std::uint64_t mWaitStartUs = 0;
    std::thread::id mMainThread;
    bool mFinished = false;
};

}  // namespace TS50
