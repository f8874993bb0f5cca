/*
 * Turns a stream of key/value calls from the game into lines of a CSV metrics file. SetValue first
 * offers each pair to ProcessLine, which takes the lines that define blocks; other keys reach the
 * timers and recorded values in the shared mData. A status block is written when it ends, an
 * elapsed block at the first call after the play time reaches its minute, a session block at
 * Shutdown. The data folder has to arrive before elapsed blocks are defined, and Shutdown has to
 * run before destruction, because writing a block needs the subclass's EmitBlock.
 */
#include "core/online/metricshandler.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "core/base/clock.h"
#include "core/base/debuglog.h"
#include "core/base/settings.h"
#include "core/file/xmlcheck.h"
#include "core/online/metrics.h"
#include "core/system/platform.h"

namespace TS50 {

namespace {

constexpr std::int64_t kMsPerMinute = 60000;

bool StartsWith(const TString& text, const char* prefix) {
    return std::strncmp(text.CStr(), prefix, std::strlen(prefix)) == 0;
}

// The key's text after its first count bytes (empty when shorter).
TString After(const TString& key, std::int32_t count) {
    return key.ByteLength() > count ? TString(key.CStr() + count) : TString();
}

// Bare when it starts with a digit and nothing in it could end the field or the line; quoted otherwise.
std::string CsvField(const TString& value) {
    const std::string text = value.CStr();
    const bool bare =
        !text.empty() && text[0] >= '0' && text[0] <= '9' && text.find_first_of(",\"\r\n") == std::string::npos;
    if (bare) return text;
    std::string quoted = "\"";
    for (char c : text) {
        quoted.push_back(c);
        // An inner quote is doubled: a"b becomes "a""b", and an empty value becomes "".
        if (c == '"') quoted.push_back('"');
    }
    quoted.push_back('"');
    return quoted;
}

// A name that stays inside the folder it is joined to: no separator, no "." or "..", no control character.
bool IsPlainFileName(const TString& name) {
    const std::string text = name.CStr();
    if (text.empty() || text == "." || text == ".." || text.size() > 255) return false;
    for (const char c : text) {
        // Without the cast, a signed char would make the bytes of UTF-8 letters negative, so below
        // 0x20, and such names would be refused.
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    }
    return true;
}

// Keeps a saved play time readable: LoadPlayTime takes the four bytes as a signed number and
// restarts from 0 on a negative one. Longer times stay at 2147483647 ms, about 24.8 days.
std::int64_t Clamp32(std::int64_t value) {
    return std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::int32_t>::max());
}

}  // namespace

TMetricsClock DefaultMetricsClock() {
    TMetricsClock clock;
    clock.now = [] {
        // Looked up at each call, so the clock holds no platform pointer that could outlive its
        // object.
        const TPlatform* platform = GetPlatform();
        return platform ? platform->GetTime() : GetEngineTime();
    };
    clock.localTime = [] {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return local;
    };
    return clock;
}

// Looked up when the block is written, not when it is defined: the last value recorded by then
// counts, and a key never set gives an empty field.
TString TStatusValue::GetText(const TMetricsData& data) const { return data.ValueOf(mKey); }

// Whole seconds, rounded down: 12999 ms gives 12. GetValue reports the same timers in
// milliseconds.
TString TElapsedTimeValue::GetText(const TMetricsData& data) const {
    return TString::Printf("%lld", static_cast<long long>(data.TimerMs(mTimer) / 1000));
}

void TStatusBlock::CollectTexts(const TMetricsData& data, std::vector<TString>& texts) const {
    for (const auto& value : mValues) texts.push_back(value->GetText(data));
}

// The start time is read through mClock because the parameter has been moved from by then; mClock
// must therefore stay declared before mStartTime.
TMetricsData::TMetricsData(TMetricsClock clock) : mClock(std::move(clock)), mStartTime(mClock.now()) {}

// The difference is taken modulo 2^32, so it is never negative and survives a 32-bit clock that
// wraps: start 4294967000 and now 200 give 496 ms.
std::int64_t TMetricsData::RunTime() const { return static_cast<std::uint32_t>(Now() - mStartTime); }

std::int64_t TMetricsData::PlayTime() const { return RunTime() + mPlayTimeAtLoad; }

// A stopped timer holds its elapsed time; a running one holds that time minus the clock reading at
// its start, so adding the present reading gives the total. Started at 5000 with 2000 on it, it
// holds -3000 and reads 6000 at 9000.
std::int64_t TMetricsData::TimerMs(const TString& name) const {
    const auto found = mTimers.find(name);
    if (found == mTimers.end()) return 0;
    return found->second.running ? found->second.value + Now() : found->second.value;
}

TString TMetricsData::ValueOf(const TString& key) const {
    const auto found = mValues.find(key);
    return found == mValues.end() ? TString() : found->second;
}

const char* TMetricsData::GetValue(const char* key, const char* current) {
    // Every state read comes here: other keys leave before any string is built.
    if (!key || std::strncmp(key, "elapsed-time", 12) != 0) return current;
    // Skips the 12 letters of the prefix and one separator: "elapsed-time-level" reads the timer
    // "level".
    const TString timer = After(TString(key), 13);
    mTimers.emplace(timer, TTimer());
    // The text lives in a member because the caller gets a bare pointer; the next elapsed-time
    // read replaces it.
    mLastValue = TString::Printf("%12lld", static_cast<long long>(TimerMs(timer)));
    return mLastValue.CStr();
}

// An "elapsed-time" key sets the named timer to the given milliseconds, stopped. With other keys
// the timer bears the key's own name and measures how long its value has been something other than
// "0".
void TMetricsData::UpdateTimer(const TString& key, const TString& value) {
    if (StartsWith(key, "elapsed-time")) {
        mTimers[After(key, 13)] = TTimer{false, std::max<std::int64_t>(0, std::atoi(value.CStr()))};
        return;
    }
    TTimer& timer = mTimers[key];
    const std::int64_t now = Now();
    if (value == "0") {
        if (timer.running) timer = TTimer{false, timer.value + now};
    } else if (StartsWith(value, "restart")) {
        timer = TTimer{true, -now};
    } else if (!timer.running) {
        // Goes on from the time already gathered. A timer that runs is left alone, so a change
        // from "1" to "2" does not disturb it.
        timer = TTimer{true, timer.value - now};
    }
}

void TMetricsData::SetDataFolder(const TString& folder) {
    mDataFolder = folder;
    mMetricsPath = folder + mMetricsName;
    mTimePath = folder + "/time.dat";
    // Keeps PostExitStats on the file written here; SetOutputFile has to repeat this whenever the
    // path changes.
    SetPostedMetricsFile(mMetricsPath);
    SetSetting("collectspecs", folder);
}

void TMetricsData::SetOutputFile(const TString& name) {
    const TString plain = StartsWith(name, "/") ? After(name, 1) : name;
    if (!IsPlainFileName(plain)) {
        DebugOut(
            TString::Format("Metrics: output file '%s' refused: only a plain file name in the data folder is "
                            "taken; the metrics stay in %s.",
                            EscapeForLog(name), After(mMetricsName, 1)));
        return;
    }
    // The name is kept with its leading slash, since the path is made by plain joining to the
    // folder: "run.txt" and "/run.txt" both end up as "/run.txt".
    mMetricsName = TString("/") + plain;
    mMetricsPath = mDataFolder + mMetricsName;
    SetPostedMetricsFile(mMetricsPath);
}

void TMetricsData::LoadPlayTime() {
    if (mTimePath.IsEmpty()) return;
    FILE* file = std::fopen(mTimePath.CStr(), "rb");
    if (!file) return;
    unsigned char bytes[4];
    const std::size_t got = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    if (got != sizeof bytes) {
        DebugOut(
            TString::Format("%s is damaged (%d bytes): play time starts from 0.", mTimePath, static_cast<int>(got)));
        mPlayTimeAtLoad = 0;
        return;
    }
    // Lowest byte first, as SavePlayTime writes it: 0x10 0x27 0 0 is 10000 ms. The top byte is
    // made unsigned before the shift, as it could otherwise run into the sign bit of an int.
    const auto stored = static_cast<std::int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 |
                                                  static_cast<std::uint32_t>(bytes[3]) << 24);
    if (stored < 0) DebugOut(TString::Format("%s holds a negative play time: play time starts from 0.", mTimePath));
    mPlayTimeAtLoad = std::max<std::int32_t>(stored, 0);
}

void TMetricsData::SavePlayTime() const {
    if (mTimePath.IsEmpty()) return;
    FILE* file = std::fopen(mTimePath.CStr(), "wb");
    if (!file) return;
    const auto value = static_cast<std::uint32_t>(Clamp32(PlayTime()));
    const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    std::fwrite(bytes, 1, sizeof bytes, file);
    std::fclose(file);
}

// Column order is name, date, time, play time in whole seconds, then the values. The file is
// opened for each line in append mode, so a line goes to the present end even after posted lines
// were cut off; the closing line break is what ReadNewestLines searches for.
void TMetricsData::WriteLine(const TString& name, const std::vector<TString>& values) const {
    if (mMetricsPath.IsEmpty()) return;
    const std::tm local = mClock.localTime();
    std::string line = name.CStr();
    char stamp[96];
    std::snprintf(stamp, sizeof stamp, ",%02d.%02d.%04d,%02d:%02d:%02d,%lld", local.tm_mday, local.tm_mon + 1,
                  local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<long long>(std::max<std::int64_t>(PlayTime(), 0) / 1000));
    line += stamp;
    for (const TString& value : values) line += "," + CsvField(value);
    line += "\r\n";
    FILE* file = std::fopen(mMetricsPath.CStr(), "ab");
    if (!file) return;
    std::fwrite(line.data(), 1, line.size(), file);
    std::fclose(file);
}

void TMetricsData::WriteComputerSpecs() const {
    SetSetting("getspecs", mDataFolder);
    const TString specs = GetSetting("specs");
    if (specs.IsEmpty()) return;
    TiXmlDocument document;
    if (!ParseXml(document, specs.CStr(), static_cast<std::size_t>(specs.ByteLength()), "the computer specs")) return;
    const TiXmlElement* root = document.RootElement();
    std::vector<TString> names;
    std::vector<TString> texts;
    for (const TiXmlElement* element = root ? root->FirstChildElement() : nullptr; element;
         element = element->NextSiblingElement()) {
        // The machine's name would tell who played: it stays out of what is posted.
        if (std::strcmp(element->Value(), "MachineName") == 0) continue;
        names.push_back(element->Value());
        // An element without text still adds an empty field, so the line of names and the line of
        // values keep matching columns.
        texts.push_back(element->GetText() ? element->GetText() : "");
    }
    WriteLine("ComputerSpecFields", names);
    WriteLine("ComputerSpecs", texts);
}

TMetricsGameStateHandler::TMetricsGameStateHandler(TMetricsClock clock) : mData(std::move(clock)) {}

TMetricsGameStateHandler::~TMetricsGameStateHandler() {
    // A subclass is gone by now, so no block can be written here; the play time at least is kept.
    if (!mFinished) mData.SavePlayTime();
}

bool TMetricsGameStateHandler::SetValue(const char* key, const char* value) {
    // Comes before the new value is recorded, so a block that is already due shows the state as it
    // stood until now.
    EmitDueElapsedBlocks();
    const TString name(key);
    const TString text(value);
    // An empty result means the line belonged to a block definition. Ordinary keys come back even
    // while a block is open, so state changes between its lines are not lost.
    if (ProcessLine(name, text).IsEmpty()) return true;
    if (name == "commondatadir") return false;
    if (name == "userdatadir" || name == "outputfile") {
        if (name == "userdatadir") {
            mData.SetDataFolder(text);
        } else {
            mData.SetOutputFile(text);
        }
        // Both keys lead here, so the file may be read twice; the stored time is assigned rather
        // than added and does not count double.
        mData.LoadPlayTime();
        mInitialised = true;
        return false;
    }
    mData.UpdateTimer(name, text);
    mData.RecordValue(name, text);
    return false;
}

const char* TMetricsGameStateHandler::GetValue(const char* key, const char* current) {
    EmitDueElapsedBlocks();
    return mData.GetValue(key, current);
}

// These four queries serve only as further occasions to write due blocks; the answer is false each
// time.
bool TMetricsGameStateHandler::QueryRestartMode() { return EmitDueElapsedBlocks(), false; }
bool TMetricsGameStateHandler::QueryJumpToMenu() { return EmitDueElapsedBlocks(), false; }
bool TMetricsGameStateHandler::QueryMuteGame() { return EmitDueElapsedBlocks(), false; }
bool TMetricsGameStateHandler::QueryPaused() { return EmitDueElapsedBlocks(), false; }

void TMetricsGameStateHandler::Shutdown() {
    if (!mFinished) {
        // Sessions must go out before Finish sets mFinished; once Finish has run, Shutdown writes
        // none.
        for (const auto& [name, block] : mSessions) EmitBlock(block, mData);
        mSessions.clear();
    }
    Finish();
    TGameStateHandler::Shutdown();
}

void TMetricsGameStateHandler::Finish() {
    if (mFinished) return;
    EmitDueElapsedBlocks();
    mData.SavePlayTime();
    mData.WriteComputerSpecs();
    mFinished = true;
}

TString TMetricsGameStateHandler::ProcessLine(const TString& key, const TString& value) {
    if (mBlockState != kOutside && StartsWith(key, "begin-")) {
        DebugOut(
            TString::Format("Metrics: %s came before the open block ended; that block is closed.", EscapeForLog(key)));
        CloseBlock();
    }
    switch (mBlockState) {
        case kOutside:
            return BeginBlock(key, value);
        case kSkipped:
            return SkipBlockLine(key);
        default:
            return ProcessBlockLine(key, value);
    }
}

TString TMetricsGameStateHandler::BeginBlock(const TString& key, const TString& value) {
    if (key == "begin-status") {
        mBlockState = kStatus;
        mStatusBlock = std::make_unique<TStatusBlock>(value);
        mCurrentBlock = mStatusBlock.get();
        return TString();
    }
    if (key == "begin-session") {
        mBlockState = kSession;
        // A session name used before leads back to its existing block, so the new values join the
        // earlier ones.
        mCurrentBlock = &mSessions[value];
        mCurrentBlock->SetName(value);
        return TString();
    }
    if (StartsWith(key, "begin-elapsed")) {
        // "begin-elapsed-10" gives 10. The minute is compared with the play time of earlier runs:
        // with 600000 ms loaded, minute 10 is skipped as already passed and 11 is kept.
        const int minutes = std::atoi(After(key, 14).CStr());
        if (minutes == 0) {
            ReportError(TString("Incorrect time value in: ") + key);
            mBlockState = kSkipped;
        } else if (mData.PlayTimeAtLoad() / kMsPerMinute < minutes) {
            mBlockState = kElapsed;
            mCurrentElapsed = minutes;
            mCurrentBlock = &mElapsedBlocks[minutes];
            mCurrentBlock->SetName(value);
        } else {
            // The skipped state swallows the "add-" lines up to the end line, which would
            // otherwise be recorded as game state.
            mBlockState = kSkipped;
        }
        return TString();
    }
    return key;
}

TString TMetricsGameStateHandler::ProcessBlockLine(const TString& key, const TString& value) {
    if (StartsWith(key, "end-")) {
        CloseBlock();
    } else if (key == "add-state") {
        mCurrentBlock->AddValue(std::make_shared<TStatusValue>(value));
    } else if (key == "add-timer") {
        mCurrentBlock->AddValue(std::make_shared<TElapsedTimeValue>(value));
    } else if (key == "add-value") {
        mCurrentBlock->AddValue(std::make_shared<TConstValue>(value));
    } else {
        return key;
    }
    return TString();
}

TString TMetricsGameStateHandler::SkipBlockLine(const TString& key) {
    if (StartsWith(key, "end-")) {
        mBlockState = kOutside;
    } else if (!StartsWith(key, "add-")) {
        return key;
    }
    return TString();
}

// Only a status block is written here. Session and elapsed blocks stay in their maps, so dropping
// mCurrentBlock merely ends their definition.
void TMetricsGameStateHandler::CloseBlock() {
    if (mBlockState == kStatus && mStatusBlock) EmitBlock(*mStatusBlock, mData);
    mStatusBlock.reset();
    mCurrentBlock = nullptr;
    mBlockState = kOutside;
}

void TMetricsGameStateHandler::EmitDueElapsedBlocks() {
    if (!mInitialised || mElapsedBlocks.empty()) return;
    const std::int64_t playTime = mData.PlayTime();
    if (playTime < 0) return;
    while (!mElapsedBlocks.empty()) {
        const auto first = mElapsedBlocks.begin();
        // Blocks go out from the lowest minute up: at 650000 ms, 10 whole minutes, those for 5 and
        // 10 are written and 15 waits.
        if (playTime / kMsPerMinute < first->first) break;
        // A block still being defined is written once it has ended.
        if (mBlockState == kElapsed && mCurrentElapsed == first->first) break;
        // Written before the erase, which destroys the block and keeps it from being written
        // again.
        EmitBlock(first->second, mData);
        mElapsedBlocks.erase(first);
    }
}

// The message becomes a line of the metrics file itself, so it is posted with the rest.
void TMetricsGameStateHandler::ReportError(const TString& message) {
    mData.WriteLine("TGlimpsaHandlerError", {message});
}

// One block makes one line, its values resolved at this moment.
void TGlimpsaHandler::EmitBlock(const TStatusBlock& block, TMetricsData& data) {
    std::vector<TString> texts;
    block.CollectTexts(data, texts);
    data.WriteLine(block.GetName(), texts);
}

}  // namespace TS50
