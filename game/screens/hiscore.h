#pragma once

#include <array>

#include "core/base/tstring.h"
#include "core/script/luabind.h"
#include "core/window/window.h"

namespace TS50 {
class TImage;
class TText;
class TVtHiscores;
}  // namespace TS50

namespace Brassmoor {

// The high-score screen (window type "HiscoreWindow"). Its layout script holds the panels, texts and buttons; this
// window fills the ten rows from the local table of the current game mode or from a page of a server list, lets
// the player switch game mode, server category and page, shows the player's eligibility and global rank, and
// follows the high-score service's requests, polled every 20 ms:
//
//   0 local table --"view"--> 1 categories asked --> 2 scores asked --> 4 server list
//   a failed request in 1 or 2 --> 5 (the message shown); "viewlocal" --> 0; a category button --> 2
//
// Names, category names and messages from the server are shown as plain text, never as markup. The layout's Lua
// function UpdateButtons runs after every change of state. The Lua functions HSGetState, EligibleScoreAvailable,
// ScoreAvailable, UpdateText, LaunchPrivacyPolicy and SubmissionDone (called by the score submission with its
// outcome) live as long as the window. The engine settings "hiscorelocal" (no server parts) and "hiscoreanon" (no
// row icons) and "privacypolicyurl" are read.
class THiscore : public TS50::TWindow {
    TS_DECLARE_CLASS_FACTORY(THiscore, TS50::TWindow, THiscore::Create)

public:
    static constexpr int kRows = 10;
    enum State { kLocal = 0, kAskingCategories = 1, kAskingScores = 2, kServerList = 4, kFailed = 5 };
    // What the last submission reported: shown in the server list as "congratulations" or "dnq".
    enum Result { kNoResult = 0, kQualified = 1, kNotQualified = 2 };

    static TS50::TWindow* Create();

    THiscore();
    ~THiscore() override;

    void PostChildrenInit(TS50::TWindowStyle& style) override;
    bool OnMessage(TS50::TMessage* message) override;
    bool OnTimer() override;

    int GetState() const { return mState; }
    int GetScroll() const { return mScroll; }
    int GetCategory() const { return mCategory; }

    // ---- The Lua functions, under the same names ----

    int HSGetState() { return mState; }
    bool EligibleScoreAvailable();
    bool ScoreAvailable();
    // Shows the parts of the current state and fills the table.
    void UpdateText();
    void LaunchPrivacyPolicy();
    // The submission ended (ok: the server took it): the server list is asked for again to show the outcome.
    void SubmissionDone(bool ok);

private:
    void HideAll();
    void FillTable();
    // A row's name at the row's own font size, made smaller step by step until it fits.
    void ShowName(int row, const TS50::TString& name);
    void Show(const char* name, bool shown);
    // The child called name when it is a text window.
    TS50::TText* FindText(const char* name);
    void RunUpdateButtons();
    void SwitchGameMode(int step);
    void RequestScores();
    TS50::TVtHiscores* Hiscores() const;

    TS50::TLuaBindings mBindings;
    int mState = kLocal;
    int mResult = kNoResult;
    TS50::TString mMessage;
    int mCategory = 0;
    int mScroll = 0;
    std::array<TS50::TText*, kRows> mNames{};
    std::array<TS50::TText*, kRows> mScores{};
    std::array<TS50::TText*, kRows> mNumbers{};
    std::array<TS50::TImage*, kRows> mIcons{};
    std::array<int, kRows> mNameSizes{};
    TS50::TText* mGameModeText = nullptr;
};

}  // namespace Brassmoor
