/*
 * Carries messages both ways between the game and a host program. PollHost drains command numbers
 * from the channel into the state store as "windowmessage" entries; the handler hands these to the
 * bridge, which turns them into pause, mute, restart and menu flags that the game collects through
 * the Take and Is calls. In the other direction, keys the game writes, such as "score" or
 * "gameover", become text events posted to the channel. Both directions share mState, so an
 * edition has to be enabled first: most entry points do nothing without one.
 */
#include "core/online/portal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/base/debuglog.h"
#include "core/sound/soundmanager.h"
#include "core/system/platform.h"
#include "core/system/platformdata.h"

namespace TS50 {

namespace {

constexpr std::uint32_t kBroadcastInterval = 5000;

std::uint32_t Ticks() { return GetEngineTime(); }

// The leading decimal digits of a value, as the game writes its numbers.
int LeadingInt(const char* value) { return value ? std::atoi(value) : 0; }

// The format must take its arguments in the order long, long, int, int; trailing ones it does not
// use are ignored. Text beyond 255 characters is cut off.
std::string Printf(const char* format, long a, long b = 0, int c = 0, int d = 0) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, a, b, c, d);
    return buffer;
}

// Bytes 01 02 00 00 give 1 + 2 * 256 = 513 on any machine. The top byte is widened to unsigned
// first, because a value of 128 or more shifted by 24 does not fit a signed int.
std::uint32_t LittleEndian(const unsigned char* bytes) {
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

}  // namespace

// One pass over the input, so an ampersand written by a replacement is not escaped again: "R&D"
// becomes "R&amp;D". Quotes and backslashes are replaced too, because the result is placed inside
// a quoted argument of an event.
std::string EscapePortalText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            case '\\':
                out += "&#92;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

TPortalBridge::TPortalBridge() = default;

TPortalBridge::~TPortalBridge() = default;

// The first call with a store wins, so enabling a second edition reuses the same handler. The
// bridge holds a plain pointer and does not delete it; the handler's destructor clears the
// pointer.
void TPortalBridge::RegisterHandler(TGameState* store) {
    if (mHandler || !store) return;
    mHandler = new TQorinFennixHandler(*this, *store);
    store->AddHandler(mHandler);
}

void TPortalBridge::EnableQorinEdition(TGameState* store) {
    mState.qorin = true;
    // Called for its side effect: the clock is created now and not at the first event that needs a
    // time.
    PortalClock();
    RegisterHandler(store);
}

void TPortalBridge::EnableFennixEdition(TGameState* store) {
    mState.fennix = true;
    RegisterHandler(store);
}

// Sets no flag in the bridge; the handler recognises this edition from the command line.
void TPortalBridge::EnableUbrixEdition(TGameState* store) { RegisterHandler(store); }

void TPortalBridge::SetChannel(std::unique_ptr<TPortalChannel> channel) { mChannel = std::move(channel); }

// Commands go through the store, not straight to HandleHostCommand, so the handler must be
// registered with this same store for them to arrive.
void TPortalBridge::PollHost(TGameState* store) {
    if (!mChannel || !store) return;
    std::uint32_t command = 0;
    while (mChannel->ReceiveCommand(command)) store->SetStateInt("windowmessage", static_cast<int>(command));
}

TClock& TPortalBridge::PortalClock() {
    if (!mState.portalClock) mState.portalClock = MakeClock();
    return *mState.portalClock;
}

// Whole seconds of play, rounded down: 61999 ms gives 61. Host and game pauses are left out
// because they stop this clock.
unsigned long TPortalBridge::PortalSeconds() {
    return static_cast<unsigned long>(static_cast<std::uint32_t>(PortalClock().GetTime()) / 1000u);
}

// With 2000 ticks of earlier pauses and one begun at tick 10000, a call at tick 10500 returns
// 2500.
std::uint32_t TPortalBridge::GetHostPauseTime() const {
    if (!IsPortalEdition()) return 0;
    // An ongoing pause counts too: the engine clock stands still while the host holds the game, rather than
    // jumping back when the host lets go.
    if (mState.hostPaused) return mState.totalHostPause + (Ticks() - mState.pauseStartTicks);
    return mState.totalHostPause;
}

// Sends the text in pieces of 8 bytes, each as two 32-bit words, with the NUL included to mark the
// end. "Restart" and its NUL fill exactly one piece; a text of 8 characters needs two.
void TPortalBridge::PostPieces(const std::string& text) {
    if (!mChannel) return;
    const std::size_t length = text.size() + 1;  // with the NUL
    std::vector<TPortalPiece> pieces;
    pieces.reserve((length + 7) / 8);
    for (std::size_t at = 0; at < length; at += 8) {
        // Zeroed for each piece, so the bytes after the NUL in the last one are zero.
        unsigned char piece[8] = {};
        std::memcpy(piece, text.c_str() + at, std::min<std::size_t>(8, length - at));
        pieces.push_back({LittleEndian(piece), LittleEndian(piece + 4)});
    }
    mChannel->PostEvent(pieces);
}

// pauseAfter matters just for Qorin without Fennix: the game is then held after the event until
// the host sends a resume or new-game command.
void TPortalBridge::PostHostEvent(const std::string& text, bool pauseAfter) {
    if (HasPqSwitch()) {
        // Nothing is posted under this switch, so no answer will come. Setting the flag here
        // undoes the clearing in PortalGameEnd, and the game counts as running without a host
        // command.
        mState.running = true;
        return;
    }
    PostPieces(text);
    if (mState.qorin && !mState.fennix && pauseAfter) HostPause();
    UpdatePortalMute();
}

// A repeated pause is ignored, since a new start tick would lose the time already waited.
void TPortalBridge::HostPause() {
    if (mState.hostPaused) return;
    mState.hostPaused = true;
    mState.pauseStartTicks = Ticks();
    // The game's own pause has already stopped the portal clock.
    if (mState.gamePaused) return;
    PortalClock().Pause();
    if (TPlatform* platform = GetPlatform()) {
        platform->SetCursorVisible(false);
        platform->ShowSystemArrowCursor();
    }
}

void TPortalBridge::HostResume() {
    if (!mState.hostPaused) return;
    mState.hostPaused = false;
    mState.totalHostPause += Ticks() - mState.pauseStartTicks;
    // The portal clock runs only when neither side pauses. If the game is still paused,
    // PortalGamePause starts the clock later.
    if (mState.gamePaused) return;
    PortalClock().Start();
    if (TPlatform* platform = GetPlatform()) {
        const TPlatformData* data = platform->GetData();
        platform->SetCursor(data->cursorTexture, data->cursorHotX, data->cursorHotY);
        platform->SetCursorVisible(true);
    }
}

// Recomputes the mute from all its causes, so ending one pause cannot lift a mute that another
// cause still needs. Call it after changing any of these flags.
void TPortalBridge::UpdatePortalMute() {
    const bool silent = mState.hostMute || mState.gamePaused || mState.hostPaused || mState.inactive ||
                        (mState.qorin && !mState.fennix && !mState.running);
    if (silent == mState.mutedByPortal) return;
    // The sound manager keeps one flag per source, so lifting this mute never brings back a volume that the user
    // or the game's own mute changed meanwhile.
    TSoundManager* sound = TSoundManager::Instance();
    // mutedByPortal keeps its old value here, so a later call tries again once a sound manager
    // exists.
    if (!sound) return;
    sound->SetMuted(TSoundMute::kPortal, silent);
    mState.mutedByPortal = silent;
}

void TPortalBridge::HandleHostCommand(int command) {
    if (!IsPortalEdition()) return;
    switch (command) {
        case kPortalJumpToMenu:
            mState.jumpToMenuRequested = true;
            break;
        case kPortalMuteOn:
            mState.hostMute = true;
            break;
        case kPortalMuteOff:
            mState.hostMute = false;
            break;
        case kPortalPause:
            if (HasPqSwitch()) {
                if (TPlatform* platform = GetPlatform()) platform->ReleaseMouseCapture();
            }
            HostPause();
            break;
        case kPortalResume:
        case kPortalResume2:
        case kPortalResume3:
        case kPortalResume4:
            HostResume();
            break;
        case kPortalNewGame:
            mState.running = true;
            // Zero means nothing has been broadcast yet, so the new game's first score goes out
            // without waiting for the interval.
            mState.lastBroadcastTicks = 0;
            // Must be cleared before HostResume, which otherwise returns before restarting the
            // clock and restoring the cursor.
            mState.gamePaused = false;
            HostResume();
            PortalClock().Reset();
            // Needed even after HostResume, which does nothing when the host had not paused, while
            // the game's own pause may have stopped the clock.
            PortalClock().Start();
            mState.breakCount = 0;
            // After a jump to the menu this command just clears the mark; otherwise the running
            // game is asked to restart.
            if (mState.jumpedToMenu) {
                mState.jumpedToMenu = false;
            } else {
                mState.restartRequested = true;
            }
            break;
        case kPortalRestart:
            mState.restartRequested = true;
            break;
        default:
            return;
    }
    UpdatePortalMute();
}

// Reading the request clears it, so it is acted on once. The jumpedToMenu mark it leaves changes
// how the next new-game command is handled.
bool TPortalBridge::TakeJumpToMenuRequest() {
    if (!IsPortalEdition()) return false;
    const bool taken = std::exchange(mState.jumpToMenuRequested, false);
    if (taken) {
        mState.jumpedToMenu = true;
        mState.running = false;
        UpdatePortalMute();
    }
    return taken;
}

bool TPortalBridge::TakeRestartRequest() {
    if (!IsPortalEdition()) return false;
    const bool taken = std::exchange(mState.restartRequested, false);
    if (taken) {
        mState.running = true;
        UpdatePortalMute();
    }
    return taken;
}

bool TPortalBridge::IsMutedByHost() const { return IsPortalEdition() && mState.hostMute; }

bool TPortalBridge::IsHostPaused() const { return IsPortalEdition() && mState.hostPaused; }

// The interval is in seconds and must be exceeded: with 300, a restart is due from second 301. A
// negative interval turns this off and must be tested before the cast, which would make it a huge
// number.
bool TPortalBridge::IsRestartDue() {
    return IsPortalEdition() && mState.restartInterval >= 0 &&
           PortalSeconds() > static_cast<unsigned long>(mState.restartInterval);
}

void TPortalBridge::SetPortalInactive(bool inactive) {
    if (!IsPortalEdition()) return;
    mState.inactive = inactive;
    UpdatePortalMute();
}

void TPortalBridge::SetPortalLevel(int level, int sublevel) {
    if (!IsPortalEdition()) return;
    mState.level = level;
    mState.sublevel = sublevel;
}

void TPortalBridge::PortalScoreBroadcast(long score) {
    if (!IsPortalEdition() || !mState.running) return;
    const std::uint32_t now = Ticks();
    // Scores inside the interval are dropped, not queued. After a broadcast at tick 10000, one at
    // 14999 is skipped and one at 15000 goes out. The unsigned difference stays right when the
    // tick counter wraps.
    if (mState.lastBroadcastTicks != 0 && now - mState.lastBroadcastTicks < kBroadcastInterval) return;
    mState.lastBroadcastTicks = now;
    PostHostEvent(Printf("ScoreBroadcast(\"<game><score>%ld</score><time>%ld</time></game>\")", score,
                         static_cast<long>(PortalSeconds())),
                  false);
}

// Fennix takes precedence when both flags are set. Its branch alone sends the level pair and sets
// scoreSubmitted, which PortalRestart requires.
void TPortalBridge::PortalScoreSubmit(long score) {
    if (mState.fennix) {
        PostHostEvent(Printf("ScoreSubmit(\"<game><score>%ld</score><time>%ld</time><level>%d</level>"
                             "<sublevel>%d</sublevel></game>\")",
                             score, static_cast<long>(PortalSeconds()), mState.level, mState.sublevel),
                      false);
        mState.scoreSubmitted = true;
    } else if (mState.qorin) {
        PostHostEvent(Printf("ScoreSubmit(\"<game><score>%ld</score><time>%ld</time></game>\")", score,
                             static_cast<long>(PortalSeconds())),
                      false);
    }
}

void TPortalBridge::PortalGameEnd() {
    if (!IsPortalEdition()) return;
    // Cleared before posting, because PostHostEvent works out the mute from this flag.
    mState.running = false;
    PostHostEvent("GameEnd(\"<gamedata></gamedata>\")", true);
}

void TPortalBridge::PortalGameBreak() {
    if (!IsPortalEdition()) return;
    // Counted before posting, so the first break of a game is number 1; a new game sets the count
    // back to 0.
    ++mState.breakCount;
    PostHostEvent(Printf("GameBreak(\"<data><breakpoint>%ld</breakpoint></data>\")", mState.breakCount), true);
}

void TPortalBridge::PortalGameReady(const TString& mode) {
    if (!IsPortalEdition()) return;
    PostHostEvent("GameReady(\"<data><mode>" + EscapePortalText(mode.CStr()) + "</mode></data>\")", true);
}

// Stops once the session is reported ready. Percentages are limited to 0..100, so 130 is sent as
// 100.
void TPortalBridge::PortalLoadBroadcast(int percent) {
    if (!mState.qorin || mState.sessionReadySent) return;
    PostHostEvent(
        Printf("LoadBroadcast(\"<data><percentcomplete>%ld</percentcomplete></data>\")", std::clamp(percent, 0, 100)),
        true);
}

void TPortalBridge::PortalSessionReady() {
    if (!IsPortalEdition() || mState.sessionReadySent) return;
    mState.sessionReadySent = true;
    PostHostEvent("SessionReady(\"<data></data>\")", true);
}

void TPortalBridge::PortalGamePause(bool paused) {
    if (!IsPortalEdition() || paused == mState.gamePaused) return;
    mState.gamePaused = paused;
    // While the host holds the game just the flag changes: the clock is already stopped, and
    // HostResume reads the flag to decide whether to start it.
    if (!mState.hostPaused) {
        if (paused) {
            PortalClock().Pause();
        } else {
            PortalClock().Start();
        }
        if (mState.fennix)
            PostHostEvent(paused ? "GamePause(\"<data>true</data>\")" : "GamePause(\"<data>false</data>\")", true);
    }
    // Covers the paths above that post no event and so have not updated the mute.
    UpdatePortalMute();
}

void TPortalBridge::PortalRestart() {
    if (mState.fennix && IsRestartDue() && mState.scoreSubmitted) PostHostEvent("Restart", false);
}

TQorinFennixHandler::TQorinFennixHandler(TPortalBridge& bridge, TGameState& store) : mBridge(bridge), mStore(store) {}

TQorinFennixHandler::~TQorinFennixHandler() {
    // Lets RegisterHandler create a new handler later. The bridge must outlive this object.
    if (mBridge.mHandler == this) mBridge.mHandler = nullptr;
}

// Returning true consumes the key; false lets it pass on, even when the bridge has acted on it.
// Null keys and values count as empty.
bool TQorinFennixHandler::SetValue(const char* key, const char* value) {
    const std::string name = key ? key : "";
    const std::string text = value ? value : "";
    if (name == "windowmessage") {
        mBridge.HandleHostCommand(LeadingInt(value));
        return true;
    }
    if (name == "loadbroadcast") {
        mBridge.PortalLoadBroadcast(100);
        return true;
    }
    if (name == "sessionready") {
        mBridge.PortalSessionReady();
        return true;
    }
    if (name == "mute") {
        // Only an edition that acts on the key takes it from the store's own mute.
        if (!mBridge.IsPortalEdition()) return false;
        mBridge.SetPortalInactive(LeadingInt(value) != 0);
        return true;
    }
    if (name == "cmdline") {
        if (mBridge.IsFennixEdition()) {
            // The switch has 13 characters and one separator follows, so the number starts 14
            // after the match: "-com_interval=300" gives 300. Without the switch, or when the text
            // ends right after it, -1 disables the timed restart.
            const std::size_t at = text.find("-com_interval");
            mBridge.SetRestartInterval(
                at == std::string::npos || at + 14 > text.size() ? -1 : std::atoi(text.c_str() + at + 14));
        } else if (text.find("-ubrix") != std::string::npos) {
            mUbrix = true;
        }
    } else if (name == "level") {
        // Each key brings one half of the pair, so the other half is read from the store.
        mBridge.SetPortalLevel(LeadingInt(value), LeadingInt(mStore.GetState("sublevel").CStr()));
    } else if (name == "sublevel") {
        mBridge.SetPortalLevel(LeadingInt(mStore.GetState("level").CStr()), LeadingInt(value));
    } else if (name == "pause") {
        mBridge.PortalGamePause(LeadingInt(value) != 0);
    } else if (name == "breaknow") {
        mBridge.PortalGameBreak();
    } else if (name == "score") {
        mBridge.PortalScoreBroadcast(LeadingInt(value));
    } else if (name == "gamemode") {
        mBridge.PortalGameReady(TString(text.c_str()));
    } else if (name == "gameover") {
        // The score goes first, because the game-end event clears the running flag and can pause
        // the game.
        mBridge.PortalScoreSubmit(LeadingInt(mStore.GetState("score").CStr()));
        mBridge.PortalGameEnd();
    } else if (name == "restartbutton") {
        mBridge.PortalRestart();
    }
    return false;
}

const char* TQorinFennixHandler::GetValue(const char* key, const char* current) {
    const std::string name = key ? key : "";
    // Later tests override earlier ones: ubrix beats qorin, which beats fennix. With none of them
    // the current value is returned.
    if (name == "systemmode") {
        const char* mode = current;
        if (mBridge.IsFennixEdition()) mode = "fennix";
        if (mBridge.IsQorinEdition()) mode = "qorin";
        if (mUbrix) mode = "ubrix";
        return mode;
    }
    if (name == "restartbutton") return mBridge.IsRestartDue() ? "1" : "0";
    return current;
}

TPortalBridge& GetPortalBridge() {
    // Built at the first call and kept until the program exits, so all callers share one state.
    static TPortalBridge bridge;
    return bridge;
}

// The edition flag is set even if there is no store yet; a later enabling call with a store then
// registers the handler.
void EnableQorinEdition() { GetPortalBridge().EnableQorinEdition(GetGameState()); }
void EnableFennixEdition() { GetPortalBridge().EnableFennixEdition(GetGameState()); }
void EnableUbrixEdition() { GetPortalBridge().EnableUbrixEdition(GetGameState()); }

std::uint32_t GetHostPauseTime() { return GetPortalBridge().GetHostPauseTime(); }

}  // namespace TS50
