/*
 * Keeps the player's tasks, each with up to two items to collect, and draws them as a panel
 * sliding in from the right, with the held item at the pointer. The list is stored in the
 * preferences as text made of loadTask statements: the constructor parses it, and the actions that
 * change a task or a count write the whole of it back. Items are found by name through FindItem,
 * the first match in task order. Drawing also sets the slot points that OnPanelClick and
 * GetItemPos read, so clicks and flights depend on an earlier DrawPanel.
 */
#include "game/items/gameitems.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/asset/asset.h"
#include "core/base/clocale.h"
#include "core/base/debuglog.h"
#include "core/base/numbers.h"
#include "core/prefs/prefsdb.h"
#include "core/render/texture.h"
#include "core/text/textgraphic.h"
#include "game/sound/gamesound.h"

namespace Brassmoor {

using TS50::TPrefsDB;
using TS50::TString;
using TS50::TVec2;

namespace {

constexpr const char* kTasksKey = "Tasks";
// A whole number, so that Wave starts and ends at 1, the picture's resting look. At 0.03 an update
// it gives three waves in about 100 updates.
constexpr float kNewTaskPulse = 3.0f;
// Falls by 0.01 an update, so a panel just opened stays for about 300 updates even with the
// pointer far away.
constexpr float kPanelHold = 3.0f;

constexpr const char* kBadge = "qen/circle";
constexpr float kHeldOffsetX = 40.0f, kHeldOffsetY = 60.0f;  // a held item hangs below right of the pointer
// A held item's slot is drawn faint: the item has left it for the pointer. The picture at the pointer alone looked
// like one more thing lying in the scene, and a player could not tell the item was held.
constexpr float kHeldSlotAlpha = 0.35f;
// Hidden, an item's picture (48 pixels, 52 while it pulses) is centred at x 982, whole inside the frame, whose
// border covers x 1012 on; its slot point (x 979) takes clicks from x 959 to 999, left of the strip at x 1000 where
// the pointer opens the panel, so that reaching for a peeking item does not slide it away.
constexpr float kHiddenX = 1059.0f;
constexpr float kSlideX = 95.0f;  // shown anchor x = 1059 - 95
constexpr float kFirstY = 270.0f;
constexpr float kItemRow = 51.0f;
constexpr float kTaskRow = 110.0f;
constexpr float kPuzzleSlotX = kHiddenX, kPuzzleSlotY = 160.0f;

// The panel picture of an item or task name.
TString ItemPicture(const TString& name) { return TString("levels/items/") + name; }

// ((cos(pi v) + 1) / 2)^4: 1 at v 0, 0 at v 1.
float Ease(float v) {
    const float c = (std::cos(TS50::kPi * v) + 1.0f) * 0.5f;
    return c * c * c * c;
}

// (cos(2 pi v) + 1) / 2: 1 at whole v, 0 halfway.
float Wave(float v) { return (std::cos(2.0f * TS50::kPi * v) + 1.0f) * 0.5f; }

// A Lua string literal that reads back as the name. Names without quotes, backslashes or control characters are
// written as they are, as the saved form has always had them.
std::string Quoted(const TString& name) {
    // The result must read back through SavedTaskReader::String. A tab, for example, is written as
    // \009, while bytes from 0x80 on pass unescaped, which leaves multi-byte characters whole.
    std::string out = "\"";
    for (const char* p = name.CStr(); *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7f) {
            // Three digits always, so that a digit after it is not read as part of the escape.
            char escape[16];
            std::snprintf(escape, sizeof(escape), "\\%03u", static_cast<unsigned>(c));
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Reads the saved statements. Accepts what the writer writes and the Lua that means the same: blanks and line
// breaks between the parts, either quote, Lua's string escapes, decimal numbers (truncated to whole numbers as a
// bound Lua call would), and a missing semicolon.
class SavedTaskReader {
public:
    // Only pointers into the text are kept, so the text must outlive the reader unchanged.
    explicit SavedTaskReader(const TString& text)
        : mStart(text.CStr()), mPos(mStart), mEnd(mStart + std::strlen(mStart)) {}

    // The next statement; false at the end of the text or at a fault (Fault then names it).
    bool Next(TString& name, TString& item1, int& need1, int& got1, TString& item2, int& need2, int& got2) {
        SkipSpace();
        if (mPos == mEnd) return false;
        // The chain stops at the first part that does not fit, which leaves mPos and mFault at
        // that fault. The outputs are filled as the parts are read, so after a false some of them
        // may already hold new values. A clean end leaves mFault null, which is how LoadTasks
        // tells the two apart.
        if (!Word("loadTask") || !Char('(') || !String(name) || !Char(',') || !String(item1) || !Char(',') ||
            !Number(need1) || !Char(',') || !Number(got1) || !Char(',') || !String(item2) || !Char(',') ||
            !Number(need2) || !Char(',') || !Number(got2) || !Char(')')) {
            return false;
        }
        SkipSpace();
        if (mPos < mEnd && *mPos == ';') ++mPos;
        return true;
    }

    const char* Fault() const { return mFault; }
    int Offset() const { return static_cast<int>(mPos - mStart); }

private:
    bool Fail(const char* fault) {
        mFault = fault;
        return false;
    }
    void SkipSpace() {
        while (mPos < mEnd && (*mPos == ' ' || (*mPos >= '\t' && *mPos <= '\r'))) ++mPos;
    }
    bool Word(const char* word) {
        const std::size_t length = std::strlen(word);
        if (static_cast<std::size_t>(mEnd - mPos) < length || std::strncmp(mPos, word, length) != 0) {
            return Fail("expected loadTask");
        }
        mPos += length;
        return true;
    }
    bool Char(char c) {
        SkipSpace();
        if (mPos == mEnd || *mPos != c) {
            // Next asks for these three characters only; a new one would need its own text here,
            // or it would be reported as a missing ')'.
            static const char* const kFaults[] = {"expected '('", "expected ','", "expected ')'"};
            return Fail(c == '(' ? kFaults[0] : c == ',' ? kFaults[1] : kFaults[2]);
        }
        ++mPos;
        return true;
    }
    bool String(TString& out) {
        SkipSpace();
        if (mPos == mEnd || (*mPos != '"' && *mPos != '\'')) return Fail("expected a name in quotes");
        const char quote = *mPos++;
        std::string text;
        for (;;) {
            // A bare line break inside a name is a fault, as in Lua; one after a backslash is
            // accepted through the last pair of the tables below.
            if (mPos == mEnd || *mPos == '\n' || *mPos == '\r') return Fail("unfinished name");
            const char c = *mPos++;
            if (c == quote) break;
            if (c != '\\') {
                text += c;
                continue;
            }
            if (mPos == mEnd) return Fail("unfinished name");
            const char e = *mPos++;
            static const char kFrom[] = "abfnrtv\\\"'\n";
            static const char kTo[] = "\a\b\f\n\r\t\v\\\"'\n";
            // The two tables pair up by position: 'n' is at index 3 of kFrom and the line feed at
            // index 3 of kTo. strchr also finds the terminating zero, hence the test of e.
            if (const char* at = std::strchr(kFrom, e); at && e != 0) {
                text += kTo[at - kFrom];
            } else if (e >= '0' && e <= '9') {
                int value = e - '0';
                // At most three digits belong to the escape: \0095 is a tab followed by the digit
                // 5.
                for (int i = 0; i < 2 && mPos < mEnd && *mPos >= '0' && *mPos <= '9'; ++i)
                    value = value * 10 + (*mPos++ - '0');
                if (value > 255) return Fail("escape too large");
                text += static_cast<char>(value);
            } else {
                // Any other escaped character stands for itself, so \q reads as q.
                text += e;
            }
        }
        out = TString(text.data(), static_cast<std::int32_t>(text.size()));
        return true;
    }
    // Collects a run of characters that could form a number and lets strtod judge it: the run
    // counts only if all of it is consumed. So 3.9 gives 3, while 1.2.3 and 1e are malformed.
    bool Number(int& out) {
        SkipSpace();
        const char* begin = mPos;
        if (mPos < mEnd && (*mPos == '-' || *mPos == '+')) ++mPos;
        const char* digits = mPos;
        while (mPos < mEnd && ((*mPos >= '0' && *mPos <= '9') || *mPos == '.')) ++mPos;
        if (mPos == digits) return Fail("expected a number");
        if (mPos < mEnd && (*mPos == 'e' || *mPos == 'E')) {
            ++mPos;
            if (mPos < mEnd && (*mPos == '-' || *mPos == '+')) ++mPos;
            while (mPos < mEnd && *mPos >= '0' && *mPos <= '9') ++mPos;
        }
        const std::string run(begin, mPos);
        // Under the C locale the decimal separator is a point whatever locale the user has set.
        const locale_t c = TS50::CLocale();
        char* stop = nullptr;
        const double value = c ? strtod_l(run.c_str(), &stop, c) : std::strtod(run.c_str(), &stop);
        if (stop != run.c_str() + run.size() || !(value == value)) return Fail("malformed number");
        // Clamped first, because converting a double outside int's range is undefined: 1e12
        // becomes INT32_MAX.
        out = value >= static_cast<double>(INT32_MAX)   ? INT32_MAX
              : value <= static_cast<double>(INT32_MIN) ? INT32_MIN
                                                        : static_cast<int>(value);
        return true;
    }

    const char* mStart;
    const char* mPos;
    const char* mEnd;
    const char* mFault = nullptr;
};

}  // namespace

GameItems::GameItems(TPrefsDB& prefs) : mPrefs(prefs) {
    assets.SetAutoLoad(true);
    // Item and task names come from scene scripts and saved text.
    assets.SetNamesFromData(true);
    LoadTasks();
    for (const Task& task : tasks) AskPictures(task);
}

GameItems::~GameItems() = default;

// Adds a task whole or not at all: the names and the room are checked before anything changes. The
// second item's name is checked only with a positive count2, since otherwise it is not stored. A
// task of the same name is not looked for, so duplicates can stand side by side.
void GameItems::actionTaskAdd(TString name, TString item1, int count1, TString item2, int count2) {
    SceneBounds& bounds = sceneBounds ? *sceneBounds : mOwnBounds;
    if (!bounds.Fits(SceneAdd::kNamedBytes, name) || !bounds.Fits(SceneAdd::kNamedBytes, item1) ||
        (count2 > 0 && !bounds.Fits(SceneAdd::kNamedBytes, item2)) || !bounds.Room(SceneAdd::kTasks, tasks.size()))
        return;
    Task task;
    task.name = name;
    task.item1.name = item1;
    task.item1.need = count1;
    if (count2 > 0) {
        task.item2.name = item2;
        task.item2.need = count2;
    }
    task.newPulse = kNewTaskPulse;
    // Must come before the move below, which leaves task without its names.
    AskPictures(task);
    tasks.push_back(std::move(task));
    // A panel that is already open keeps its running hold time.
    if (!panelOpen) {
        panelOpen = true;
        holdTimer = kPanelHold;
    }
    SaveTasks();
    PlayGameSound("sfxTaskAdd");
}

// Removes the first task of that name, leaving later duplicates. The return right after the erase
// matters, since the erase invalidates the iterator. An unknown name neither saves nor plays a
// sound.
void GameItems::actionTaskDel(TString name) {
    for (auto task = tasks.begin(); task != tasks.end(); ++task) {
        if (task->name == name) {
            tasks.erase(task);
            SaveTasks();
            PlayGameSound("sfxTaskDone");
            return;
        }
    }
}

void GameItems::actionItemAdd(TString item) { CountItem(item, 1, "sfxItemAdd"); }

void GameItems::actionItemSub(TString item) { CountItem(item, -1, "sfxItemSub"); }

void GameItems::TakeItem(const TString& item) { CountItem(item, 1, nullptr); }

// The second half of a pickup whose count TakeItem has already changed: it only pulses the slot
// and plays the sound. If the task has gone during the flight, nothing happens.
void GameItems::ShowArrival(const TString& item) {
    TaskItem* found = FindItem(item);
    if (!found) return;
    found->pulse = 1.0f;
    PlayGameSound("sfxItemAdd");
}

// Shared by the actions and TakeItem. A null sound also means no pulse, because the flight shows
// the item on arrival. The count may pass the need.
void GameItems::CountItem(const TString& item, int step, const char* sound) {
    TaskItem* found = FindItem(item);
    if (!found) return;
    // Widened before the step so that the sum cannot overflow: INT_MAX plus 1 stays INT_MAX, and 0
    // minus 1 stays 0.
    found->got = static_cast<int>(std::clamp<long long>(static_cast<long long>(found->got) + step, 0, INT_MAX));
    SaveTasks();
    if (!sound) return;
    found->pulse = 1.0f;
    PlayGameSound(sound);
}

void GameItems::actionItemDel(TString item) {
    TaskItem* found = FindItem(item);
    if (!found) return;
    // A need of 0 takes the item out of the panel's task rows and makes logicItemComplete false,
    // while the task itself and the item's name stay in the list.
    found->need = 0;
    PlayGameSound("sfxItemDone");
    SaveTasks();
}

bool GameItems::logicTaskExist(TString name) {
    for (const Task& task : tasks) {
        if (task.name == name) return true;
    }
    return false;
}

int GameItems::GetItemCount(const TString& item) const {
    const TaskItem* found = FindItem(item);
    return found ? found->got : 0;
}

int GameItems::GetItemNeeded(const TString& item) const {
    const TaskItem* found = FindItem(item);
    return found ? found->need : 0;
}

bool GameItems::logicItemComplete(const TString& item) const {
    const TaskItem* found = FindItem(item);
    // The test for a positive need keeps an item that was struck off, or never asked for, from
    // counting as complete. More than needed is complete too: 3 of 2 gives true.
    return found && found->need > 0 && found->got >= found->need;
}

GameItems::TaskItem* GameItems::FindItem(const TString& item) {
    // Casting const away is sound here because this overload runs on a non-const object.
    return const_cast<TaskItem*>(static_cast<const GameItems*>(this)->FindItem(item));
}

// The pointer goes into the tasks vector, so it holds only until a task is added or erased.
const GameItems::TaskItem* GameItems::FindItem(const TString& item) const {
    for (const Task& task : tasks) {
        if (task.item1.name == item) return &task.item1;
        if (task.item2.name == item) return &task.item2;
    }
    return nullptr;
}

// A task "lamp" with 1 of 2 "oil" and no second item becomes loadTask("lamp", "oil", 2, 1, "", 0,
// 0); and a blank. The order, need before got, is the one SavedTaskReader::Next expects, so the
// two must change together.
TString GameItems::FormatTasks() const {
    std::string text;
    for (const Task& task : tasks) {
        text += "loadTask(" + Quoted(task.name) + ", " + Quoted(task.item1.name) + ", " +
                std::to_string(task.item1.need) + ", " + std::to_string(task.item1.got) + ", " +
                Quoted(task.item2.name) + ", " + std::to_string(task.item2.need) + ", " +
                std::to_string(task.item2.got) + "); ";
    }
    return TString(text.data(), static_cast<std::int32_t>(text.size()));
}

void GameItems::SaveTasks() { mPrefs.SetString(kTasksKey, FormatTasks(), TPrefsDB::kCurrentUser, false); }

void GameItems::LoadTasks() {
    const TString saved = mPrefs.GetString(kTasksKey, TString(), TPrefsDB::kCurrentUser);
    SavedTaskReader reader(saved);
    TString name, item1, item2;
    int need1 = 0, got1 = 0, need2 = 0, got2 = 0;
    int count = 0;
    // Reading stops at the first fault. The tasks before it are kept, and the next SaveTasks
    // writes those alone over the damaged text.
    while (reader.Next(name, item1, need1, got1, item2, need2, got2)) {
        loadTask(name, item1, need1, got1, item2, need2, got2);
        ++count;
    }
    if (reader.Fault()) {
        TS50::DebugOut(
            TString::Format("GameItems: the saved task list is corrupt at character %d (%s); the %d "
                            "tasks before it are kept",
                            reader.Offset(), reader.Fault(), count));
    }
}

// Restores a task without the effects of actionTaskAdd: no save, sound, pulse or opening of the
// panel. A second item whose need is 0 is dropped with its name and count.
void GameItems::loadTask(TString name, TString item1, int need1, int got1, TString item2, int need2, int got2) {
    if (need1 < 0 || got1 < 0 || need2 < 0 || got2 < 0) {
        TS50::DebugOut(TString::Format("GameItems: saved task \"%s\" has a negative count; it counts as 0", name));
    }
    Task task;
    task.name = name;
    task.item1.name = item1;
    task.item1.need = need1 < 0 ? 0 : need1;
    task.item1.got = got1 < 0 ? 0 : got1;
    if (need2 > 0) {
        task.item2.name = item2;
        task.item2.need = need2;
        task.item2.got = got2 < 0 ? 0 : got2;
    }
    tasks.push_back(std::move(task));
}

void GameItems::Update() {
    // Opening takes about 34 updates and closing about 100. The steps can overshoot either end, so
    // the clamp below keeps shown within 0 to 1, the range the easing is meant for.
    if (panelOpen && shown < 1.0f) shown += 0.03f;
    if (!panelOpen && shown > 0.0f) shown -= 0.01f;
    shown = std::clamp(shown, 0.0f, 1.0f);
    holdTimer -= 0.01f;
    if (fade > 0.0f) fade -= 0.05f;
    for (Task& task : tasks) {
        task.newPulse -= 0.03f;
        for (TaskItem* item : {&task.item1, &task.item2}) item->pulse = item->pulse > 0.0f ? item->pulse - 0.05f : 0.0f;
    }
}

// Also decides whether the panel is open, from the pointer. It opens beyond x 1000 and closes left
// of x 800 once the hold time has run out; between the two it stays as it is, so that it does not
// flicker at one border.
void GameItems::DrawPanel(int px, int py) {
    if (!panelOpen && px > 1000) {
        panelOpen = true;
        holdTimer = kPanelHold;
    }
    if (panelOpen && px < 800 && holdTimer < 0.0f) {
        panelOpen = false;
        holdTimer = 1.0f;
    }
    // e is 1 when hidden and 0 when fully shown, so the anchor goes from x 1059 to 964. Halfway, e
    // is 0.0625 and the anchor is at about 970, nearly all the way in.
    const float e = Ease(shown);
    TVec2 anchor(kHiddenX - kSlideX + kSlideX * e, kFirstY);
    for (Task& task : tasks) {
        // This task has a fixed slot of its own: it takes no row, shows no task picture and does
        // not move with the panel.
        if (task.name == "pazzle") {
            DrawItem(task.item1, kPuzzleSlotX, kPuzzleSlotY);
            continue;
        }
        // The height the task's items take, used to pack the rows while the panel is hidden.
        float q = 0.0f;
        if (task.item1.need > 0) {
            DrawItem(task.item1, anchor.x, anchor.y - kItemRow);
            q = kItemRow;
        }
        if (task.item2.need > 0) {
            if (task.item1.need == 0) {
                // With the first item gone, the second moves up into its row as the panel hides.
                // The extra row in q makes up for the lift: minus 51 plus 102 advances the anchor
                // by 51, the same as for one item.
                anchor.y -= kItemRow * e;
                q += kItemRow;
            }
            DrawItem(task.item2, anchor.x, anchor.y);
            q += kItemRow;
        }
        // Hidden, only the items peek out, so the task picture is skipped; the advance equals that
        // of the formula below at e 1.
        if (!panelOpen && shown < 0.01f) {
            anchor.y += q;
            continue;
        }
        float alpha = 1.0f, scale = 1.0f;
        if (task.newPulse > 0.0f) {
            const float c = Wave(task.newPulse);
            alpha = 0.8f + 0.2f * c;
            scale = 1.1f - 0.1f * c;
        }
        DrawPicture(ItemPicture(task.name), anchor.x + 10.6f * e, anchor.y, alpha, scale);
        // Shown, each task takes 110 pixels; hidden, only q, which is 51 for a lone first item and
        // 102 for two.
        anchor.y += kTaskRow - (kTaskRow - q) * e;
    }
    if (HasSelectedItem()) {
        DrawPicture(ItemPicture(selected), static_cast<float>(px) + kHeldOffsetX, static_cast<float>(py) + kHeldOffsetY,
                    1.0f, 1.0f);
    }
    if (fade > 0.0f) {
        const TVec2 target = GetItemPos(previous);
        // fade runs from 1 to 0, so f runs from 0 to 1 and the picture goes from where it was put
        // down to its slot. At fade 0.5 it has covered only a sixteenth of the way, at half size
        // and half opacity.
        const float f = Ease(fade);
        DrawPicture(ItemPicture(previous), fadePos.x + (target.x - fadePos.x) * f,
                    fadePos.y + (target.y - fadePos.y) * f, fade, fade);
    }
}

// Draws one slot and records its point. While items are missing it uses the "none" picture and a
// badge with the number still to find: 1 of 3 shows 2. The pulse rests at scale 1 for 0 and 1 and
// peaks at 1.08 for 0.5.
void GameItems::DrawItem(TaskItem& item, float x, float y) {
    const bool missing = item.got < item.need;
    const bool held = !missing && HasSelectedItem() && item.name == selected;
    DrawPicture(ItemPicture(missing ? item.name + "none" : item.name), x - 77.0f, y + 25.0f,
                held ? kHeldSlotAlpha : 1.0f, 1.0f + 0.08f * (1.0f - Wave(item.pulse)));
    if (missing) {
        DrawPicture(kBadge, x - 105.0f, y + 35.0f, 1.0f, 1.0f);
        // Made at the first draw that needs it, then reused for each badge with a new text.
        if (!mCountText) {
            mCountText = std::make_unique<TS50::TTextGraphic>(TString(), 30, 30, TS50::TTextGraphic::kHAlignCenter,
                                                              TString(), 10, TS50::TColor(0.0f, 0.0f, 0.0f, 1.0f));
        }
        mCountText->SetText(TString::Format("%d", item.need - item.got));
        mCountText->Draw(TVec2(x - 121.0f, y + 28.0f), 40, 1.4f, 1.0f, nullptr);
    }
    // Updated at each draw, so the click area follows the sliding panel: x 979 when hidden, 884
    // when shown.
    item.pos = TVec2(x - 80.0f, y + 25.0f);
    item.placed = true;
}

void GameItems::OnPanelClick(int x, int y) {
    // Stored before anything else, because SetSelected starts the fly-back from this point.
    clickX = x;
    clickY = y;
    // While an item is held, a click anywhere puts it down, even on another item's slot; taking
    // that one needs a second click.
    if (HasSelectedItem()) {
        SetSelected(TString());
        return;
    }
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    for (const Task& task : tasks) {
        for (const TaskItem* item : {&task.item1, &task.item2}) {
            // The slot takes clicks less than 20 pixels from its point in each direction, and only
            // with enough items collected. placed is set together with pos, so an item not yet
            // drawn cannot be hit.
            if (item->pos.x - 20.0f < fx && fx < item->pos.x + 20.0f && item->pos.y - 20.0f < fy &&
                fy < item->pos.y + 20.0f && item->got >= item->need && !item->name.IsEmpty() && item->placed) {
                SetSelected(item->name);
                return;
            }
        }
    }
}

// An empty name puts the held item down; an unknown one is refused and the held item stays.
// Whether enough has been collected is for the caller to check, as OnPanelClick does.
void GameItems::SetSelected(const TString& name) {
    if (name.IsEmpty()) {
        // Only a held item has somewhere to fly back from.
        if (HasSelectedItem()) {
            // Must be copied before selected is overwritten at the end.
            previous = selected;
            fade = 1.0f;
            fadePos = TVec2(static_cast<float>(clickX) + kHeldOffsetX, static_cast<float>(clickY) + kHeldOffsetY);
        }
    } else if (!FindItem(name)) {
        TS50::DebugOut(TString::Format("GameItems: cannot hold \"%s\": no task has that item", name));
        return;
    }
    selected = name;
}

TVec2 GameItems::GetItemPos(const TString& name) const {
    if (const TaskItem* item = FindItem(name)) return item->pos;
    // For a name no task has, the point is where a held picture would hang at the last click.
    return TVec2(static_cast<float>(clickX) + kHeldOffsetX, static_cast<float>(clickY) + kHeldOffsetY);
}

std::shared_ptr<TS50::TTexture> GameItems::Picture(const TString& path) {
    // A path that failed once is remembered, so it is neither looked up nor logged again at each
    // draw.
    if (mMissing.count(path)) return nullptr;
    std::shared_ptr<TS50::TTexture> texture = assets.Get<TS50::TTexture>(path, TS50::kTextureLookup);
    if (!texture) {
        mMissing.insert(path);
        TS50::DebugOut(TString::Format("GameItems: no picture \"%s\"; the panel leaves it out", path));
    }
    return texture;
}

void GameItems::AskPictures(const Task& task) {
    // Only pictures that are there: a missing one is logged by the draw that leaves it out.
    const auto ask = [this](const TString& path) {
        if (TS50::ResolveAssetFileName(path).IsNotEmpty()) assets.AddAsset(path, nullptr, true);
    };
    // As DrawPanel and DrawItem draw them; the "pazzle" task shows only its item.
    if (task.name != "pazzle") ask(ItemPicture(task.name));
    for (const TaskItem* item : {&task.item1, &task.item2}) {
        if (item->need <= 0) continue;
        ask(ItemPicture(item->name));
        // Must match the choice in DrawItem. The full picture is asked for above even while items
        // are missing, since it is needed once the count reaches the need.
        if (item->got < item->need) {
            ask(ItemPicture(item->name + "none"));
            ask(kBadge);
        }
    }
}

void GameItems::DrawPicture(const TString& path, float x, float y, float alpha, float scale) {
    if (std::shared_ptr<TS50::TTexture> texture = Picture(path)) texture->DrawSprite(x, y, alpha, scale, 0.0f, 0);
}

}  // namespace Brassmoor
