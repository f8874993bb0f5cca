/* A game-state handler module for the module tests. It remembers the last key it saw, takes the keys that begin
 * with "module:", and answers "module:lastkey" with the last key. TEST_MODULE_KIND picks a faulty variant:
 * 1 declines to make a handler, 2 exports no DestroyHandler, 3 has a table of another version. */
#include <stdlib.h>
#include <string.h>

#include "core/online/gamestatemodule.h"

#ifndef TEST_MODULE_KIND
#define TEST_MODULE_KIND 0
#endif

#define EXPORT __attribute__((visibility("default")))

typedef struct {
    TGameStateModuleHandler base;
    char lastKey[64];
} TestHandler;

static int SetValue(TGameStateModuleHandler* self, const char* key, const char* value) {
    TestHandler* handler = (TestHandler*)self;
    (void)value;
    strncpy(handler->lastKey, key, sizeof handler->lastKey - 1);
    return strncmp(key, "module:", 7) == 0;
}

static const char* GetValue(TGameStateModuleHandler* self, const char* key, const char* current) {
    return strcmp(key, "module:lastkey") == 0 ? ((TestHandler*)self)->lastKey : current;
}

static int QueryPaused(TGameStateModuleHandler* self) { return strcmp(((TestHandler*)self)->lastKey, "pausenow") == 0; }

static const TGameStateModuleFunctions kFunctions = {
    TEST_MODULE_KIND == 3 ? TS_GAMESTATE_MODULE_VERSION + 1 : TS_GAMESTATE_MODULE_VERSION,
    SetValue,
    GetValue,
    NULL,
    NULL,
    NULL,
    QueryPaused};

EXPORT TGameStateModuleHandler* CreateHandler(void) {
    if (TEST_MODULE_KIND == 1) return NULL;
    TestHandler* handler = (TestHandler*)calloc(1, sizeof(TestHandler));
    handler->base.functions = &kFunctions;
    return &handler->base;
}

#if TEST_MODULE_KIND != 2
EXPORT void DestroyHandler(TGameStateModuleHandler* handler) { free(handler); }
#endif
