#pragma once

#include <memory>

#include "core/base/tstring.h"

namespace TS50 {

// The movie player control that a Flash host drives. This system has none: CreateFlashPlayer gives null, and
// every host then behaves as on a machine without the control.
class TFlashPlayer {
public:
    virtual ~TFlashPlayer() = default;
    // The control's major version.
    virtual int GetMajorVersion() = 0;
    // The movie's start-up variables, "name=value" pairs joined by "&"; false when the control refuses them.
    virtual bool SetFlashVars(const TString& vars) = 0;
    // Starts the movie file at the disk path; false when the control refuses it.
    virtual bool Play(const TString& path, bool loop) = 0;
    virtual bool IsPlaying() = 0;
    // False when the movie does not define the variable.
    virtual bool GetVariable(const TString& name, TString& value) = 0;
    virtual void SetVariable(const TString& name, const TString& value) = 0;
    virtual void Stop() = 0;
};

using TFlashPlayerFactory = std::unique_ptr<TFlashPlayer> (*)();
std::unique_ptr<TFlashPlayer> CreateFlashPlayer();
// Whether a player control is installed: never on this system.
bool IsFlashInstalled();

// The disk path of a movie named below the asset folder; empty for a name that is missing or would lead out of
// that folder (an absolute path, "..", a raw disk name).
TString ResolveFlashMoviePath(const TString& movieName);

class TStringTable;
// The localised texts a movie receives as its FlashVars: the table's Flash strings as name=value pairs joined by
// "&", in the table's order, each value escaped with UrlEscape. A "FLASH_" label is named without that prefix, a
// "flash<n>_<n>" label by itself. Empty without a table.
TString BuildFlashVars(const TStringTable* table);

// Shows one movie on top of the game. At most one exists at a time, owned by the window script.
class TFlashHost {
public:
    explicit TFlashHost(const TString& movieName, TFlashPlayerFactory factory = &CreateFlashPlayer);
    ~TFlashHost();
    TFlashHost(const TFlashHost&) = delete;
    TFlashHost& operator=(const TFlashHost&) = delete;

    // False, with the screen and cursor as they were, without a player, with "dxbroken" set, with a player older
    // than needed (6 with FlashVars, else 4, or "flashmajorversion" when larger) or with a movie it cannot find.
    bool Start(bool loop, bool passFlashVars, bool interactive);
    void Stop();
    bool IsPlaying();
    bool IsReady() const { return true; }
    // The default when the movie does not define the variable or answers "undefined".
    TString GetVariable(const TString& name, const TString& defaultValue);
    void SetVariable(const TString& name, const TString& value);

private:
    TString mMovieName;
    TFlashPlayerFactory mFactory;
    std::unique_ptr<TFlashPlayer> mPlayer;
    bool mSavedCursorVisible = true;
};

}  // namespace TS50
