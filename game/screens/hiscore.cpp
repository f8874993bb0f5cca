/*
 * Keeps the screen in step with one state value, mState, and redraws the rest from it. Button
 * presses, the Lua calls and SubmissionDone change the state and start requests; OnTimer polls the
 * running request and moves the state on when it ends. UpdateText then hides every part and shows
 * those that fit the state, the last submission's result and the data the score service holds,
 * after which RunUpdateButtons lets the layout script adjust its buttons. The score service
 * belongs to the player manager and is looked up at each use, so the window also works without
 * one, with an empty table.
 */
#include "game/screens/hiscore.h"

#include <algorithm>

#include "core/base/debuglog.h"
#include "core/base/settings.h"
#include "core/online/hiscores.h"
#include "core/script/luabudget.h"
#include "core/script/luahandle.h"
#include "core/system/platform.h"
#include "core/text/textgraphic.h"
#include "core/window/image.h"
#include "core/window/message.h"
#include "core/window/text.h"
#include "core/window/windowmanager.h"
#include "core/window/windowscript.h"
#include "game/player/playermanager.h"
#include "game/screens/localised.h"

namespace Brassmoor {

using TS50::CheckedCast;
using TS50::DebugOut;
using TS50::GetPlatform;
using TS50::GetSetting;
using TS50::GetSettingBool;
using TS50::GetWindowManager;
using TS50::LuaRawGetGlobal;
using TS50::TImage;
using TS50::TLuaStackGuard;
using TS50::TMessage;
using TS50::TPlatform;
using TS50::TRect;
using TS50::TString;
using TS50::TText;
using TS50::TTextGraphic;
using TS50::TVtHiscores;
using TS50::TWindow;
using TS50::TWindowManager;
using TS50::TWindowScript;
using TS50::TWindowStyle;

namespace {

constexpr int kHiscoreTimerMs = 20;
constexpr int kPageRows = THiscore::kRows;
constexpr int kLocalOnlyShift = 130;
constexpr char kDefaultPrivacyPolicy[] = "https://brassmoor.invalid/privacy";

// The windows HideAll hides besides the rows.
const char* const kStateParts[] = {
    "eligible", "eligibleasterisk", "server",          "error", "info",     "category",           "local",
    "global",   "topplayers",       "congratulations", "dnq",   "yourrank", "yourrankglobalinfo", "rankvalue",
    "scrollup", "scrolldown"};

// Read afresh at each call, so a changed setting takes effect at the next UpdateText; the panel's
// shift, however, is decided once in PostChildrenInit.
bool LocalOnly() { return GetSettingBool("hiscorelocal"); }

// Text from the server or typed by a player, shown as it is.
void SetPlainText(TText* text, const TString& value) {
    // Escaping keeps markup characters in a name or message from being read as formatting by the
    // text window.
    if (text) text->SetText(TText::EscapeMarkup(value));
}

// Takes null, so a layout may leave out a part without each caller having to test for it.
void SetHiscoreShown(TWindow* window, bool shown) {
    if (window) window->SetVisible(shown);
}

}  // namespace

TWindow* THiscore::Create() { return new THiscore(); }

THiscore::THiscore() {
    TWindowManager* manager = GetWindowManager();
    TWindowScript* script = manager ? manager->GetScript() : nullptr;
    // Without a window script nothing is bound, but the window itself still fills its table and
    // answers its buttons.
    if (!script) return;
    mBindings.Bind(*script, "HSGetState", this, &THiscore::HSGetState);
    mBindings.Bind(*script, "EligibleScoreAvailable", this, &THiscore::EligibleScoreAvailable);
    mBindings.Bind(*script, "ScoreAvailable", this, &THiscore::ScoreAvailable);
    mBindings.Bind(*script, "UpdateText", this, &THiscore::UpdateText);
    mBindings.Bind(*script, "LaunchPrivacyPolicy", this, &THiscore::LaunchPrivacyPolicy);
    mBindings.Bind(*script, "SubmissionDone", this, &THiscore::SubmissionDone);
}

THiscore::~THiscore() = default;

// Null while there is no player manager or it has no score service. The pointer is borrowed, so
// callers fetch it again rather than keep it in a member.
TVtHiscores* THiscore::Hiscores() const { return gPlayerManager ? gPlayerManager->hiscores.get() : nullptr; }

void THiscore::PostChildrenInit(TWindowStyle& style) {
    TWindow::PostChildrenInit(style);
    StartTimer(kHiscoreTimerMs, 1);
    // Layout names count from 1 while the arrays count from 0: index 0 holds "name1", "score1",
    // "1" and "p1_1". A missing child leaves a null entry, which the later code skips.
    for (int i = 0; i < kRows; ++i) {
        mNames[i] = CheckedCast<TText>(FindChild(TString::Format("name%d", i + 1), -1));
        mScores[i] = CheckedCast<TText>(FindChild(TString::Format("score%d", i + 1), -1));
        mNumbers[i] = CheckedCast<TText>(FindChild(TString::Format("%d", i + 1), -1));
        mIcons[i] = CheckedCast<TImage>(FindChild(TString::Format("p1_%d", i + 1), -1));
        // Taken before the first fill, as ShowName shrinks the font in place and needs the
        // layout's size to start from. A size of 0 marks a row with no text graphic, and ShowName
        // then restores nothing.
        mNameSizes[i] = mNames[i] && mNames[i]->GetGraphic() ? mNames[i]->GetGraphic()->GetFontSize() : 0;
        if (!mNames[i] || !mScores[i] || !mNumbers[i])
            DebugOut(TString::Format("THiscore: row %d is incomplete", i + 1));
    }
    // Without the server parts the table moves to the middle; the move is within the panel's own parent, where a
    // screen position would also add the offsets of the windows above it.
    if (LocalOnly()) {
        if (TWindow* panel = FindChild("leftpanel", -1)) {
            const TRect r = panel->GetRect();
            panel->SetPosition(r.left + kLocalOnlyShift, r.top);
        }
    }
    mGameModeText = CheckedCast<TText>(FindChild("gamemode", -1));
    // Has to follow the lookups above, since it hides and fills the rows through the stored
    // pointers.
    UpdateText();
    RunUpdateButtons();
}

bool THiscore::EligibleScoreAvailable() {
    const TVtHiscores* hiscores = Hiscores();
    return hiscores && hiscores->GetPlayerScore(0, nullptr, nullptr, nullptr);
}

bool THiscore::ScoreAvailable() {
    const TVtHiscores* hiscores = Hiscores();
    return hiscores && hiscores->GetPlayerScore(2, nullptr, nullptr, nullptr);
}

void THiscore::Show(const char* name, bool shown) { SetHiscoreShown(FindChild(name, -1), shown); }

TText* THiscore::FindText(const char* name) { return CheckedCast<TText>(FindChild(name, -1)); }

// Gives UpdateText a blank start, so that it only has to show what the new state needs and nothing
// of the old state stays visible. The side panels are not in the list because UpdateText sets both
// of them each time.
void THiscore::HideAll() {
    for (int i = 0; i < kRows; ++i) {
        SetHiscoreShown(mNames[i], false);
        SetHiscoreShown(mScores[i], false);
        SetHiscoreShown(mNumbers[i], false);
        SetHiscoreShown(mIcons[i], false);
    }
    for (const char* part : kStateParts) Show(part, false);
}

void THiscore::UpdateText() {
    HideAll();
    // Without a player manager the mode is -1, which matches neither label and leaves the game
    // mode text empty.
    const int mode = gPlayerManager ? gPlayerManager->gameMode : -1;
    if (mGameModeText) {
        mGameModeText->SetText(mode == 0 ? Localised("gamemode1") : mode == 1 ? Localised("gamemode2") : TString());
    }
    const bool localOnly = LocalOnly();
    Show("rightpanel", !localOnly && mState == kLocal);
    Show("rightpanelsmall", !localOnly && mState != kLocal);
    // Must come after HideAll, which would hide the filled rows again. In the asking and failed
    // states the table is not filled, so its rows stay hidden.
    if (mState == kLocal || mState == kServerList) FillTable();
    TVtHiscores* hiscores = Hiscores();
    if (mState == kLocal) {
        const bool eligible = EligibleScoreAvailable();
        Show("eligible", eligible);
        Show("eligibleasterisk", eligible);
        Show("info", true);
    }
    if (mState == kServerList) {
        TString name;
        TText* category = FindText("category");
        if (category) {
            category->SetVisible(true);
            if (hiscores && hiscores->GetCategoryName(mCategory, &name)) SetPlainText(category, name);
        }
        Show("yourrankglobalinfo", true);
        std::int32_t rank = 0;
        const bool has = hiscores && hiscores->GetPlayerScore(1, nullptr, &rank, nullptr);
        // One line about the player is chosen here: the submission's outcome replaces the general
        // rank information, and so does a known rank further down. The outcome and the rank can be
        // shown together.
        if (mResult == kQualified) {
            Show("congratulations", true);
            Show("yourrankglobalinfo", false);
        } else if (mResult == kNotQualified) {
            Show("dnq", true);
            Show("yourrankglobalinfo", false);
        }
        if (has) {
            if (TText* yourRank = FindText("yourrank")) {
                yourRank->SetText(Localised("yourrank", TString::Format("%d", rank)));
                yourRank->SetVisible(true);
            }
            Show("yourrankglobalinfo", false);
        }
    }
    if (mState == kAskingCategories || mState == kAskingScores) Show("server", true);
    if (mState == kFailed) {
        if (TText* error = FindText("error")) {
            SetPlainText(error, mMessage);
            error->SetVisible(true);
        }
    }
    // Comes last because it overrides what the local state has just shown; set any earlier, these
    // parts would be made visible again.
    if (localOnly) {
        Show("info", false);
        Show("eligible", false);
        Show("eligibleasterisk", false);
    }
}

// Relies on HideAll having run: rows past the end of the list, or whose entry can't be read, are
// skipped and so stay hidden instead of showing old values.
void THiscore::FillTable() {
    const TVtHiscores* hiscores = Hiscores();
    const bool server = mState == kServerList;
    const bool localOnly = LocalOnly();
    const int count = hiscores ? hiscores->GetScoreCount(!server) : 0;
    if (server) {
        Show("global", !localOnly);
        // The scroll buttons change mScroll without checking it, and it is brought into range
        // here, where the length is known. With 23 entries, two steps down give 20, which is cut
        // to 18, so the last page shows entries 18 to 22. With fewer than five entries the inner
        // value is negative and the outer max makes it 0.
        mScroll = std::max(0, std::min(mScroll, count - 5));
        Show("scrollup", mScroll > 0);
        Show("scrolldown", mScroll + kPageRows < count);
    } else {
        Show("local", !localOnly);
        Show("topplayers", localOnly);
        Show("scrollup", false);
        Show("scrolldown", false);
        mScroll = 0;
    }
    const bool icons = !localOnly && !GetSettingBool("hiscoreanon");
    // Without a score service count is 0, so the loop body, which uses the pointer untested, is
    // not entered.
    for (int row = 0; row < kRows && mScroll + row < count; ++row) {
        std::int32_t rank = 0, score = 0;
        TString name;
        bool anonymous = true;
        if (!hiscores->GetScore(!server, mScroll + row, &rank, &name, &anonymous, &score, nullptr)) continue;
        ShowName(row, name);
        if (mScores[row]) {
            mScores[row]->SetText(TString::Format("%d", score));
            mScores[row]->SetVisible(true);
        }
        if (mNumbers[row]) {
            mNumbers[row]->SetText(TString::Format("%d.", rank));
            mNumbers[row]->SetVisible(true);
        }
        // Icons appear only beside server entries that are not anonymous, and not at all when
        // either setting turns them off.
        SetHiscoreShown(mIcons[row], server && !anonymous && icons);
    }
}

// Every fill starts from the layout's size, so a short name after a long one on the same row is not left small.
void THiscore::ShowName(int row, const TString& name) {
    TText* text = mNames[row];
    if (!text) return;
    TTextGraphic* graphic = text->GetGraphic();
    if (graphic && mNameSizes[row] > 0) graphic->SetFontSize(mNameSizes[row]);
    SetPlainText(text, name);
    text->SetVisible(true);
    if (!graphic) return;
    // Lowers the size one step at a time and measures again after each, stopping at the first size
    // that fits both width and height. From size 20, a name that first fits at 17 is measured four
    // times. Size 1 is the floor, accepted whether or not the name fits, so the loop ends for any
    // name.
    for (int size = graphic->GetFontSize(); size > 1;) {
        const TRect bounds = text->GetTextBounds();
        if (bounds.right < text->GetWidth() && bounds.top >= 0 && bounds.bottom <= text->GetHeight()) break;
        graphic->SetFontSize(--size);
    }
}

// Game mode and category buttons return true once handled; view and scroll buttons are acted on
// but still return false.
bool THiscore::OnMessage(TMessage* message) {
    if (!message || message->GetKind() != TMessage::kButtonPress) return false;
    const TString& name = message->GetName();
    TVtHiscores* hiscores = Hiscores();
    if (name == "gamemodeleft" || name == "gamemoderight") {
        // Ignored while a request is running or has failed; only a state that shows a table can
        // switch mode.
        if (mState != kLocal && mState != kServerList) return false;
        SwitchGameMode(name == "gamemodeleft" ? -1 : 1);
        return true;
    }
    if (name == "categoryleft" || name == "categoryright") {
        const int count = hiscores ? hiscores->GetCategoryCount() : 0;
        // Wraps at both ends: with three categories, right from 2 gives 3 and then 0, left from 0
        // gives -1 and then 2.
        mCategory += name == "categoryleft" ? -1 : 1;
        if (mCategory < 0) mCategory = count - 1;
        if (mCategory >= count) mCategory = 0;
        // The asking state is what makes OnTimer poll; without it the reply to the request would
        // not be picked up.
        mState = kAskingScores;
        RequestScores();
        UpdateText();
        RunUpdateButtons();
        return true;
    }
    if (name == "view") {
        // Opening the list by hand drops the outcome of an earlier submission, which would
        // otherwise be announced again.
        mResult = kNoResult;
        mState = kAskingCategories;
        if (hiscores) hiscores->RequestCategories();
        UpdateText();
        RunUpdateButtons();
    } else if (name == "viewlocal") {
        mState = kLocal;
        UpdateText();
        RunUpdateButtons();
    } else if (name == "scrollup") {
        mScroll -= kPageRows;
        UpdateText();
    } else if (name == "scrolldown") {
        mScroll += kPageRows;
        UpdateText();
    }
    return false;
}

// Steps between the two modes, 0 and 1, in a ring: 1 + 1 = 2 becomes 0, and 0 - 1 = -1 becomes 1.
// The new mode is set before any request, and a shown server list is asked for again, while the
// local table is just refilled.
void THiscore::SwitchGameMode(int step) {
    if (!gPlayerManager) return;
    int mode = gPlayerManager->gameMode + step;
    if (mode < 0) mode = 1;
    if (mode >= 2) mode = 0;
    gPlayerManager->SetCurrentGameMode(mode);
    if (mState == kServerList) {
        mState = kAskingScores;
        RequestScores();
    }
    mResult = kNoResult;
    UpdateText();
    RunUpdateButtons();
}

void THiscore::RequestScores() {
    if (TVtHiscores* hiscores = Hiscores()) hiscores->RequestScores(mCategory);
}

bool THiscore::OnTimer() {
    if (mState != kAskingCategories && mState != kAskingScores) return true;
    TVtHiscores* hiscores = Hiscores();
    TString message;
    // A status of 1 means keep waiting, 2 is a failure, and other values count as finished. With
    // no score service the status is taken as 2, so the screen ends in the failed state instead of
    // waiting forever.
    const int status = hiscores ? hiscores->PollRequest(&message, nullptr) : 2;
    if (status == 1) return true;
    TWindowManager* manager = GetWindowManager();
    if (status == 2) {
        mMessage = message;
        mState = kFailed;
    } else if (mState == kAskingCategories) {
        // The categories have arrived, so the scores follow at once. Both asking states show the
        // same parts, so UpdateText is not needed here.
        mState = kAskingScores;
        RequestScores();
        return true;
    } else {
        mState = kServerList;
    }
    UpdateText();
    RunUpdateButtons();
    if (manager) manager->Invalidate();
    return true;
}

// The result is kept through both requests and shown only when OnTimer reaches the server list. It
// is set after the state but before UpdateText, and no tick comes between them.
void THiscore::SubmissionDone(bool ok) {
    mState = kAskingCategories;
    if (TVtHiscores* hiscores = Hiscores()) hiscores->RequestCategories();
    mResult = ok ? kQualified : kNotQualified;
    UpdateText();
    RunUpdateButtons();
}

void THiscore::LaunchPrivacyPolicy() {
    if (const TPlatform* platform = GetPlatform())
        platform->OpenURL(GetSetting("privacypolicyurl", kDefaultPrivacyPolicy));
}

void THiscore::RunUpdateButtons() {
    TWindowManager* manager = GetWindowManager();
    TWindowScript* script = manager ? manager->GetScript() : nullptr;
    if (!script) return;
    lua_State* L = script->GetOwnLuaState();
    TLuaStackGuard guard(L);
    LuaRawGetGlobal(L, "UpdateButtons");
    // The function is optional: a layout that doesn't define it is left alone.
    if (!lua_isfunction(L, -1)) return;
    TS50::TLuaRun run(L);
    // An error in the script is logged and goes no further. Lua allows error values that are not
    // strings, for which lua_tostring gives null, hence the test before formatting.
    if (lua_pcall(L, 0, 0, 0) != 0) {
        DebugOut(TString::Format("THiscore: UpdateButtons failed: %s",
                                 lua_isstring(L, -1) ? lua_tostring(L, -1) : "(no message)"));
    }
}

}  // namespace Brassmoor
