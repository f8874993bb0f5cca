#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/base/tstring.h"
#include "core/online/gamestate.h"
#include "core/online/statusblock.h"

namespace TS50 {

// Where the statistics take their times from: the engine's millisecond clock and the local calendar time of the
// line stamps. Tests replace both.
struct TMetricsClock {
    std::function<std::uint32_t()> now;
    std::function<std::tm()> localTime;
};
// The engine clock (TPlatform::GetTime while the platform stands) and the system's local time.
TMetricsClock DefaultMetricsClock();

// The statistics handler's record: the last value of every key it saw, the named timers, the play time and the
// files. Play time = run time (engine clock since the record was made) + the play time read from "time.dat",
// kept in 64 bits. "time.dat" holds the play time in milliseconds as 4 little-endian bytes (clamped to
// 0..2^31-1). Main thread only.
class TMetricsData {
public:
    explicit TMetricsData(TMetricsClock clock);

    std::int64_t RunTime() const;
    std::int64_t PlayTime() const;
    // A timer's milliseconds; 0 for a timer never switched (which is not entered).
    std::int64_t TimerMs(const TString& name) const;
    // The last value recorded for the key; empty when none (which is not entered).
    TString ValueOf(const TString& key) const;

    // "elapsed-time<c><timer>": the timer's milliseconds right-aligned in 12 characters; anything else: current.
    // The text stays valid until the next call.
    const char* GetValue(const char* key, const char* current);
    // "elapsed-time<c><timer>" sets the timer (stopped) to the value; otherwise the key's own timer: "0" stops
    // it, "restart..." starts it from 0, anything else starts it when stopped.
    void UpdateTimer(const TString& key, const TString& value);
    void RecordValue(const TString& key, const TString& value) { mValues[key] = value; }

    // The per-user data folder: the metrics file and "time.dat" go there; asks the platform to collect specs.
    void SetDataFolder(const TString& folder);
    // Another metrics file in the data folder: a plain file name, one leading "/" allowed. Anything that could
    // reach outside the folder is logged and refused, and the file stays as it was.
    void SetOutputFile(const TString& name);
    void LoadPlayTime();
    void SavePlayTime() const;

    // Appends "name,dd.mm.yyyy,hh:mm:ss,seconds,value,...\r\n" to the metrics file. A value stands bare when it
    // starts with a digit and holds no comma, quote, CR or LF; otherwise it is quoted with its quotes doubled.
    void WriteLine(const TString& name, const std::vector<TString>& values) const;
    // The lines "ComputerSpecFields" and "ComputerSpecs" from the platform's collected specs; the machine's name
    // is left out.
    void WriteComputerSpecs() const;

    std::uint32_t Now() const { return mClock.now(); }
    std::int64_t PlayTimeAtLoad() const { return mPlayTimeAtLoad; }
    const TString& MetricsPath() const { return mMetricsPath; }

private:
    struct TTimer {
        bool running = false;
        std::int64_t value = 0;  // elapsed ms when stopped; elapsed ms less the clock at the start when running
    };

    TMetricsClock mClock;
    std::map<TString, TString> mValues;
    std::map<TString, TTimer> mTimers;
    std::uint32_t mStartTime;
    std::int64_t mPlayTimeAtLoad = 0;
    TString mDataFolder;
    TString mMetricsName = "/metrics.txt";
    TString mMetricsPath;
    TString mTimePath;
    TString mLastValue;
};

// The game-state handler that turns the game's statistics keys into metrics lines. Its block language:
//   "begin-status" = name     a block written once, at its end line
//   "begin-session" = name    a block (continued when the name comes again) written at shutdown
//   "begin-elapsed(N)" = name a block written once the play time reaches N minutes (skipped when an earlier run
//                             already passed N)
//   "add-state" = key, "add-timer" = timer, "add-value" = text    append a value to the open block
//   "end-..." = anything      ends the open block
// The block keys are consumed; every other key passes on (also while a block is open), is recorded and switches
// its timer. A "begin-" while a block is open logs and closes the open block first. Keys "userdatadir" and
// "outputfile" place the files. How a finished block is written is the subclass's EmitBlock.
//
// Shutdown writes the session blocks, then finishes the handler (Finish): due elapsed blocks, "time.dat" and the
// computer-spec lines. A handler is finished before it is deleted; the destructor makes no virtual calls.
class TMetricsGameStateHandler : public TGameStateHandler {
public:
    explicit TMetricsGameStateHandler(TMetricsClock clock = DefaultMetricsClock());
    ~TMetricsGameStateHandler() override;

    bool SetValue(const char* key, const char* value) override;
    const char* GetValue(const char* key, const char* current) override;
    bool QueryRestartMode() override;
    bool QueryJumpToMenu() override;
    bool QueryMuteGame() override;
    bool QueryPaused() override;
    void Shutdown() override;

    // Writes the due elapsed blocks, saves the play time and writes the computer-spec lines; once.
    void Finish();

    const TMetricsData& Data() const { return mData; }

protected:
    // Writes one finished block.
    virtual void EmitBlock(const TStatusBlock& block, TMetricsData& data) = 0;

private:
    enum TBlockState { kOutside, kSession, kStatus, kElapsed, kSkipped };

    TString ProcessLine(const TString& key, const TString& value);
    TString BeginBlock(const TString& key, const TString& value);
    TString ProcessBlockLine(const TString& key, const TString& value);
    TString SkipBlockLine(const TString& key);
    void CloseBlock();
    void EmitDueElapsedBlocks();
    void ReportError(const TString& message);

    TMetricsData mData;
    TBlockState mBlockState = kOutside;
    TStatusBlock* mCurrentBlock = nullptr;
    std::unique_ptr<TStatusBlock> mStatusBlock;
    std::map<TString, TStatusBlock> mSessions;
    std::map<int, TStatusBlock> mElapsedBlocks;
    int mCurrentElapsed = 0;
    bool mInitialised = false;
    bool mFinished = false;
};

// The statistics handler the engine runs: each finished block becomes one metrics line.
class TGlimpsaHandler final : public TMetricsGameStateHandler {
public:
    explicit TGlimpsaHandler(TMetricsClock clock = DefaultMetricsClock())
        : TMetricsGameStateHandler(std::move(clock)) {}
    // Finishes the handler when the store did not (a handler deleted without a shutdown).
    ~TGlimpsaHandler() override { Finish(); }

protected:
    void EmitBlock(const TStatusBlock& block, TMetricsData& data) override;
};

}  // namespace TS50
