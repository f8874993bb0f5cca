#pragma once

#include <memory>
#include <set>
#include <vector>

#include "core/asset/assetmanager.h"
#include "core/base/tstring.h"
#include "core/base/vec.h"
#include "game/data/scenebounds.h"

namespace TS50 {
class TPrefsDB;
class TTextGraphic;
class TTexture;
}  // namespace TS50

namespace Brassmoor {

// The player's task list: tasks named by the scene logic, each asking for up to two kinds of item with a collected
// and a needed count. The scene logic changes it through the action commands, which save the list at once as the
// current player's "Tasks" value and play their sound effect. The game window builds it when it opens (restoring
// the list) and keeps it across scene changes. Main thread only.
//
// The saved value is one statement per task in list order, each written as
//     loadTask("<task>", "<item1>", <need1>, <got1>, "<item2>", <need2>, <got2>);<blank>
// with names as Lua string literals. Restoring reads exactly that form; it is never run as code.
//
// It also draws the inventory panel at the right edge of the 1024 x 768 game area, inside the frame's 12-pixel
// border. Closed, only the item pictures stand at the edge; open, each task's picture stands beside its items. A
// complete item can be picked up with a click; it follows the pointer until the next click and then flies back to its
// slot. Item pictures are "levels/items/" + name (+ "none" while incomplete), task pictures "levels/items/" + task
// name.
class GameItems {
public:
    struct TaskItem {
        TS50::TString name;
        int got = 0;          // never below 0
        int need = 0;         // 0: done, no longer shown
        float pulse = 0.0f;   // 1 after a change of got, decays to 0
        TS50::TVec2 pos;      // slot point of the last panel drawing
        bool placed = false;  // pos comes from a drawing; an item never drawn has no slot to click
    };
    struct Task {
        TS50::TString name;  // also the task picture; "pazzle" is the puzzle-piece task
        TaskItem item1;
        TaskItem item2;         // unused while its need is 0
        float newPulse = 0.0f;  // 3 for a task the logic just added
    };

    // Restores the list from the current player's saved value. The prefs outlive the list.
    explicit GameItems(TS50::TPrefsDB& prefs);
    ~GameItems();
    GameItems(const GameItems&) = delete;
    GameItems& operator=(const GameItems&) = delete;

    // Scene commands. Each change is saved and sounded; an item command whose item no task has does nothing.
    // Appends a task; item2 is used only for count2 > 0. Opens the panel when it is closed. A list of the bound of
    // tasks (scenebounds.h) takes no more, logged once to the scene's bounds.
    void actionTaskAdd(TS50::TString name, TS50::TString item1, int count1, TS50::TString item2, int count2);
    // Removes the first task of that name.
    void actionTaskDel(TS50::TString name);
    // The first matching item (tasks in order, item1 before item2, names compared exactly): got + 1.
    void actionItemAdd(TS50::TString item);
    // An item picked up with a flight to its slot: counted and saved at once, with the scene's hiding of its
    // picture, so that no commit can keep the one without the other. ShowArrival gives the pulse and the sound.
    void TakeItem(const TS50::TString& item);
    // The flight of a taken item reaches its slot: the first matching item pulses and the count's sound plays.
    void ShowArrival(const TS50::TString& item);
    // The first matching item: got - 1, not below 0.
    void actionItemSub(TS50::TString item);
    // The first matching item: done (need 0).
    void actionItemDel(TS50::TString item);
    bool logicTaskExist(TS50::TString name);
    // Whether the first matching item is whole (its count reached and not done), so that a click on its slot picks
    // it up.
    bool logicItemComplete(const TS50::TString& item) const;

    // Counts of the first matching item; 0 when there is none.
    int GetItemCount(const TS50::TString& item) const;
    int GetItemNeeded(const TS50::TString& item) const;

    // Writes the list as the current player's "Tasks" (not committed).
    void SaveTasks();
    // Appends the tasks of the saved value. A value that does not read is logged; the tasks before the fault are
    // kept and the saved value is left as it is until the next change.
    void LoadTasks();
    // One saved statement: appends a task with item1 (item1, got1, need1) and, for need2 > 0, item2.
    void loadTask(TS50::TString name, TS50::TString item1, int need1, int got1, TS50::TString item2, int need2,
                  int got2);

    // The saved form of the list.
    TS50::TString FormatTasks() const;

    // Panel. Once per game update: the slide, the hold, the fly-back and the pulses move on.
    void Update();
    // Draws the panel for the pointer at (px, py), opening it when the pointer is right of x 1000 and closing it
    // when it is left of x 800 once the hold has run out. Inside a 2D block.
    void DrawPanel(int px, int py);
    // Draws one item slot anchored at (x, y) and makes that the item's slot point.
    void DrawItem(TaskItem& item, float x, float y);
    // Every click in the game area: drops the held item, or picks up the complete item whose slot is within 20
    // pixels.
    void OnPanelClick(int x, int y);
    // Holds the named item; an empty name drops the held one, which flies back to its slot. A name that no task has
    // is logged and changes nothing.
    void SetSelected(const TS50::TString& name);
    TS50::TString GetSelectedItem() const { return selected; }
    bool HasSelectedItem() const { return !selected.IsEmpty(); }
    // The first matching item's slot point, or the last click point + (40, 60) when no item has the name.
    TS50::TVec2 GetItemPos(const TS50::TString& name) const;

    int clickX = 0, clickY = 0;  // last click given to OnPanelClick
    TS50::TString selected;      // the held item, empty when none
    TS50::TString previous;      // the last dropped item, flying back
    float fade = 0.0f;           // fly-back progress: 1 when dropped, down by 0.05 per update
    TS50::TVec2 fadePos;         // where the dropped item was
    TS50::TAssetMap assets;      // the panel pictures, loaded on first use
    std::vector<Task> tasks;     // in order of creation
    float shown = 0.0f;          // panel slide: 0 hidden, 1 shown
    float holdTimer = 0.0f;      // the panel may close once this is below 0
    bool panelOpen = false;
    SceneBounds* sceneBounds = nullptr;  // the running scene's (its logic sets it), else the list's own

private:
    // got + step, not below 0, on the first matching item; saved, and with a sound pulsed and sounded.
    void CountItem(const TS50::TString& item, int step, const char* sound);
    TaskItem* FindItem(const TS50::TString& item);
    const TaskItem* FindItem(const TS50::TString& item) const;
    // The panel picture of that asset name, or null. A missing one is logged once and not looked up again, as
    // the panel asks for its pictures on every frame.
    std::shared_ptr<TS50::TTexture> Picture(const TS50::TString& path);
    // Asks the loader for every picture the panel draws for the task, so that its first draw waits for none.
    void AskPictures(const Task& task);
    // Draws the picture centred at (x, y) when there is one.
    void DrawPicture(const TS50::TString& path, float x, float y, float alpha, float scale);

    TS50::TPrefsDB& mPrefs;
    std::unique_ptr<TS50::TTextGraphic> mCountText;  // the missing count on an incomplete item's badge
    std::set<TS50::TString> mMissing;                // pictures already reported missing
    SceneBounds mOwnBounds{"The task list"};
};

}  // namespace Brassmoor
