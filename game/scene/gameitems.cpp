/*
 * Keeps a list of tasks, each with one or two items to collect, and stores it in the current
 * user's preferences as text made of loadTask statements. The constructor reads that text back
 * through SavedTaskReader and loadTask; after that the action methods change the list, and each
 * change that takes effect saves the whole list again and plays a sound. The order of fields in
 * FormatTasks, SavedTaskReader::Next and loadTask must stay the same, or saved lists stop loading
 * correctly.
 */
#include "game/scene/gameitems.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/app/prefsdb.h"
#include "core/base/clocale.h"
#include "core/base/debuglog.h"
#include "game/scene/gamesound.h"

namespace Brassmoor {

using TS50::TPrefsDB;
using TS50::TString;

namespace {

constexpr const char* kTasksKey = "Tasks";
constexpr float kNewTaskPulse = 3.0f;
constexpr float kPanelHold = 3.0f;

// A Lua string literal that reads back as the name. Names without quotes, backslashes or control characters are
// written as they are, as the saved form has always had them.
std::string Quoted(const TString& name) {
    std::string out = "\"";
    for (const char* p = name.CStr(); *p; ++p) {
        // Unsigned, so that bytes of 0x80 and above do not compare as below 0x20 and get escaped;
        // they are written unchanged.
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
            // A tab becomes \009; followed by the digit 1 it reads back as a tab and 1, where \91
            // would be a single byte.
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
    explicit SavedTaskReader(const TString& text)
        : mStart(text.CStr()), mPos(mStart), mEnd(mStart + std::strlen(mStart)) {}

    // The next statement; false at the end of the text or at a fault (Fault then names it).
    bool Next(TString& name, TString& item1, int& need1, int& got1, TString& item2, int& need2, int& got2) {
        SkipSpace();
        if (mPos == mEnd) return false;
        // The chain stops at the first part that fails, so mFault and the position describe that
        // part. The outputs before it are already overwritten, so they count only when Next
        // answers true.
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
            static const char* const kFaults[] = {"expected '('", "expected ','", "expected ')'"};
            return Fail(c == '(' ? kFaults[0] : c == ',' ? kFaults[1] : kFaults[2]);
        }
        ++mPos;
        return true;
    }
    // Reads up to the same kind of quote that opened the name, so the other kind may stand inside.
    // A bare line break is a fault; one after a backslash is kept.
    bool String(TString& out) {
        SkipSpace();
        if (mPos == mEnd || (*mPos != '"' && *mPos != '\'')) return Fail("expected a name in quotes");
        const char quote = *mPos++;
        std::string text;
        for (;;) {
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
            if (const char* at = std::strchr(kFrom, e); at && e != 0) {
                text += kTo[at - kFrom];
            } else if (e >= '0' && e <= '9') {
                int value = e - '0';
                // At most three digits belong to the escape: \0091 is byte 9 and then the
                // character 1, and \300 is refused below.
                for (int i = 0; i < 2 && mPos < mEnd && *mPos >= '0' && *mPos <= '9'; ++i)
                    value = value * 10 + (*mPos++ - '0');
                if (value > 255) return Fail("escape too large");
                text += static_cast<char>(value);
            } else {
                text += e;
            }
        }
        out = TString(text.data(), static_cast<std::int32_t>(text.size()));
        return true;
    }
    // Gathers the characters of a decimal number first and converts them afterwards, so
    // hexadecimal, inf and nan forms never reach strtod. The conversion must use up the whole run:
    // 1.2.3 and 1e are gathered but refused.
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
        // The C locale makes the dot the decimal sign whatever the user's language; plain strtod
        // stands in when that locale is not available.
        const locale_t c = TS50::CLocale();
        char* stop = nullptr;
        const double value = c ? strtod_l(run.c_str(), &stop, c) : std::strtod(run.c_str(), &stop);
        if (stop != run.c_str() + run.size() || !(value == value)) return Fail("malformed number");
        // Limits come before the cast, since casting a double outside int's range is undefined:
        // 1e12 gives INT32_MAX, 2.9 gives 2 and -2.9 gives -2.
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

GameItems::GameItems(TPrefsDB& prefs) : mPrefs(prefs) { LoadTasks(); }

// A second item is stored only with a count above 0. Names are not checked for duplicates, so
// adding the same task twice lists it twice.
void GameItems::actionTaskAdd(TString name, TString item1, int count1, TString item2, int count2) {
    Task task;
    task.name = name;
    task.item1.name = item1;
    task.item1.need = count1;
    if (count2 > 0) {
        task.item2.name = item2;
        task.item2.need = count2;
    }
    task.newPulse = kNewTaskPulse;
    tasks.push_back(std::move(task));
    if (!panelOpen) {
        panelOpen = true;
        holdTimer = kPanelHold;
    }
    SaveTasks();
    PlayGameSound("sfxTaskAdd");
}

// Removes the first task of that name. The return right after the erase matters: task no longer
// points to a valid element.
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

// The sum is made in a wider type and held to 0..INT_MAX, so subtracting at 0 leaves 0. got may go
// past need, and the pulse, save and sound come even when the count could not move.
void GameItems::CountItem(const TString& item, int step, const char* sound) {
    TaskItem* found = FindItem(item);
    if (!found) return;
    found->got = static_cast<int>(std::clamp<long long>(static_cast<long long>(found->got) + step, 0, INT_MAX));
    found->pulse = 1.0f;
    SaveTasks();
    PlayGameSound(sound);
}

// The item is not removed: its need becomes 0 while its name and got stay, so it can still be
// found and counted. A second item with need 0 is left out by loadTask at the next load; a first
// item stays.
void GameItems::actionItemDel(TString item) {
    TaskItem* found = FindItem(item);
    if (!found) return;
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

GameItems::TaskItem* GameItems::FindItem(const TString& item) {
    return const_cast<TaskItem*>(static_cast<const GameItems*>(this)->FindItem(item));
}

// The first match in list order wins, item1 before item2. If two tasks name the same item, only
// the earlier one counts it until that task is deleted.
const GameItems::TaskItem* GameItems::FindItem(const TString& item) const {
    for (const Task& task : tasks) {
        if (task.item1.name == item) return &task.item1;
        if (task.item2.name == item) return &task.item2;
    }
    return nullptr;
}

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
    // saved must stay alive as long as reader, which points into its characters.
    const TString saved = mPrefs.GetString(kTasksKey, TString(), TPrefsDB::kCurrentUser);
    SavedTaskReader reader(saved);
    TString name, item1, item2;
    int need1 = 0, got1 = 0, need2 = 0, got2 = 0;
    int count = 0;
    while (reader.Next(name, item1, need1, got1, item2, need2, got2)) {
        loadTask(name, item1, need1, got1, item2, need2, got2);
        ++count;
    }
    // A clean end leaves the fault null. After a fault the stored text stays until the next
    // SaveTasks, which writes only the tasks kept.
    if (reader.Fault()) {
        TS50::DebugOut(
            TString::Format("GameItems: the saved task list is corrupt at character %d (%s); the %d "
                            "tasks before it are kept",
                            reader.Offset(), reader.Fault(), count));
    }
}

// Appends without saving, playing a sound or setting newPulse, as the list is only being restored.
// Negative counts become 0, so a need2 of -1 drops the second item just as 0 does.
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

}  // namespace Brassmoor
