/*
 * Keeps the current watcher in one global pointer that does not own it.
 */
#include "core/render/drawwatch.h"

namespace TS50 {

namespace {
TDrawWatcher* gWatcher = nullptr;
}

TDrawWatcher* GetDrawWatcher() { return gWatcher; }
void SetDrawWatcher(TDrawWatcher* watcher) { gWatcher = watcher; }

}  // namespace TS50
