#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/base/clock.h"
#include "core/base/tstring.h"
#include "core/online/gamestate.h"
#include "core/online/portalchannel.h"

// The bridge to a portal page that hosts the game: the portal editions ("-qorin" or "-pq=", "-fennix", "-ubrix"),
// the events the game posts to the host, the commands the host sends, and the host pause that stops the engine
// clock and silences the sound.
namespace TS50 {

// Host command numbers.
enum TPortalCommand : int {
    kPortalJumpToMenu = 1,
    kPortalMuteOn = 2,
    kPortalMuteOff = 3,
    kPortalPause = 4,
    kPortalResume = 5,
    kPortalResume2 = 6,
    kPortalNewGame = 7,
    kPortalRestart = 8,
    kPortalResume3 = 9,
    kPortalResume4 = 10,
};

// The bridge's flags for the whole run; ticks are engine-time milliseconds.
struct TPortalState {
    bool qorin = false;
    bool fennix = false;
    bool sessionReadySent = false;
    bool jumpToMenuRequested = false;
    bool restartRequested = false;
    bool hostMute = false;
    bool mutedByPortal = false;
    bool hostPaused = false;
    std::uint32_t pauseStartTicks = 0;
    std::uint32_t totalHostPause = 0;
    bool gamePaused = false;
    bool inactive = false;
    bool running = false;
    bool jumpedToMenu = false;
    bool scoreSubmitted = false;
    std::uint32_t lastBroadcastTicks = 0;
    int breakCount = 0;
    int level = 0;
    int sublevel = 0;
    int restartInterval = -1;
    TClockPtr portalClock;
};

// One bridge serves the program (GetPortalBridge); tests make their own. A bridge outlives the stores it registers
// its handler with. Main thread only. Outside the portal
// editions every operation does nothing and the queries answer false or 0.
class TPortalBridge {
public:
    TPortalBridge();
    ~TPortalBridge();
    TPortalBridge(const TPortalBridge&) = delete;
    TPortalBridge& operator=(const TPortalBridge&) = delete;

    // Editions. Each registers the bridge's game-state handler with the store, once however many switches name
    // it; Ubrix sets no edition flag.
    void EnableQorinEdition(TGameState* store);
    void EnableFennixEdition(TGameState* store);
    void EnableUbrixEdition(TGameState* store);
    bool IsQorinEdition() const { return mState.qorin; }
    bool IsFennixEdition() const { return mState.fennix; }
    bool IsPortalEdition() const { return mState.qorin || mState.fennix; }

    // Where events go; without a channel they are lost, as with a host page that is gone.
    void SetChannel(std::unique_ptr<TPortalChannel> channel);
    TPortalChannel* GetChannel() const { return mChannel.get(); }
    // Hands every waiting host command to the store as the key "windowmessage".
    void PollHost(TGameState* store);

    // Milliseconds of all host pauses so far (an ongoing one not yet counted); 0 outside the portal editions.
    std::uint32_t GetHostPauseTime() const;
    const TPortalState& GetState() const { return mState; }

    void HandleHostCommand(int command);
    bool TakeJumpToMenuRequest();
    bool TakeRestartRequest();
    bool IsMutedByHost() const;
    bool IsHostPaused() const;
    bool IsRestartDue();
    void SetPortalInactive(bool inactive);
    void SetPortalLevel(int level, int sublevel);

    void PortalScoreBroadcast(long score);
    void PortalScoreSubmit(long score);
    void PortalGameEnd();
    void PortalGameBreak();
    void PortalGameReady(const TString& mode);
    void PortalLoadBroadcast(int percent);
    void PortalSessionReady();
    void PortalGamePause(bool paused);
    void PortalRestart();
    void SetRestartInterval(int seconds) { mState.restartInterval = seconds; }

private:
    friend class TQorinFennixHandler;

    void RegisterHandler(TGameState* store);
    TClock& PortalClock();
    unsigned long PortalSeconds();
    void PostHostEvent(const std::string& text, bool pauseAfter);
    void PostPieces(const std::string& text);
    void HostPause();
    void HostResume();
    void UpdatePortalMute();

    TPortalState mState;
    std::unique_ptr<TPortalChannel> mChannel;
    // The handler the store owns; it tells the bridge when it goes.
    class TQorinFennixHandler* mHandler = nullptr;
};

// Turns the game's game-state keys into bridge calls. Owned by the store it was registered with.
class TQorinFennixHandler : public TGameStateHandler {
public:
    TQorinFennixHandler(TPortalBridge& bridge, TGameState& store);
    ~TQorinFennixHandler() override;

    bool SetValue(const char* key, const char* value) override;
    const char* GetValue(const char* key, const char* current) override;
    bool QueryRestartMode() override { return mBridge.TakeRestartRequest(); }
    bool QueryJumpToMenu() override { return mBridge.TakeJumpToMenuRequest(); }
    bool QueryMuteGame() override { return mBridge.IsMutedByHost(); }
    bool QueryPaused() override { return mBridge.IsHostPaused(); }

private:
    TPortalBridge& mBridge;
    TGameState& mStore;
    bool mUbrix = false;
};

// Escapes a text for insertion into an event's XML inside its double-quoted argument.
std::string EscapePortalText(const std::string& text);

// The program's bridge.
TPortalBridge& GetPortalBridge();
// The engine's start-up calls these for the switches on the command line; they use the program's store.
void EnableQorinEdition();
void EnableFennixEdition();
void EnableUbrixEdition();
// The time the engine clock leaves out.
std::uint32_t GetHostPauseTime();

}  // namespace TS50
