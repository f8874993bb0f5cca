#ifndef TS50_GAMESTATEMODULE_H
#define TS50_GAMESTATEMODULE_H

/* The plain C contract between the engine and a game-state handler module: a shared object named
 * "<name>.vtmod.so" in the program's folder that exports
 *
 *     TGameStateModuleHandler* CreateHandler(void);            // null when the module declines
 *     void DestroyHandler(TGameStateModuleHandler* handler);   // once, before the module is unloaded
 *
 * The handler starts with a pointer to its function table; the module may keep its own data after it. Texts are
 * NUL-terminated UTF-8 and live only for the call; a text returned by getValue must stay valid until the next call
 * into the handler. A null function answers as an absent one: false, or the current value unchanged. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TS_GAMESTATE_MODULE_VERSION 1u

typedef struct TGameStateModuleHandler TGameStateModuleHandler;

typedef struct TGameStateModuleFunctions {
    /* TS_GAMESTATE_MODULE_VERSION of the header the module was built with. */
    uint32_t version;
    /* Nonzero takes the key: handlers after this one do not see it. */
    int (*setValue)(TGameStateModuleHandler* self, const char* key, const char* value);
    /* The value a read of the key gives; current keeps it. */
    const char* (*getValue)(TGameStateModuleHandler* self, const char* key, const char* current);
    int (*queryRestartMode)(TGameStateModuleHandler* self);
    int (*queryJumpToMenu)(TGameStateModuleHandler* self);
    int (*queryMuteGame)(TGameStateModuleHandler* self);
    int (*queryPaused)(TGameStateModuleHandler* self);
} TGameStateModuleFunctions;

struct TGameStateModuleHandler {
    const TGameStateModuleFunctions* functions;
};

typedef TGameStateModuleHandler* (*TCreateGameStateHandler)(void);
typedef void (*TDestroyGameStateHandler)(TGameStateModuleHandler* handler);

#ifdef __cplusplus
}
#endif

#endif
