#ifndef TS50_HISCORESERVERAPI_H
#define TS50_HISCORESERVERAPI_H

/* The interface of the optional high-score server module: a table of plain C functions that the module hands out
   from its one export, HiscoreServer_GetInterface. Only ints and NUL-terminated UTF-8 strings cross the boundary;
   strings the module receives are valid for the call only, and the reply text it returns stays valid until its
   next call with that handle. Replies have the format of the high-score server's replies. */

#ifdef __cplusplus
extern "C" {
#endif

#define HISCORE_SERVER_API_VERSION 1

typedef struct HiscoreServerApi {
    /* HISCORE_SERVER_API_VERSION of the header the module was built with; the engine refuses other values. */
    int version;
    /* A new local server; its handle is passed to every other function. */
    int (*CreateLocalServer)(void);
    /* Optional (may be null). modeNames has modeCount entries; medalNames is null when medalCount is 0. */
    void (*SetServerInfo)(int server, const char* game, const char* cipherKey, const char* const* modeNames,
                          int modeCount, const char* const* medalNames, int medalCount);
    /* Optional (may be null): the module reads its own server definition. */
    void (*LoadServerDefFile)(int server);
    void (*RequestCategoryInformation)(int server, const char* game);
    /* categoryKey and accountName may be null. */
    void (*RequestScores)(int server, const char* game, const char* gameMode, const char* categoryKey,
                          const char* accountName);
    void (*SubmitScore)(int server, const char* game, const char* gameMode, const char* userName, const char* password,
                        const char* guid, const char* version, const char* gameData, int score, const char* cipherKey,
                        const char* medalList);
    void (*SubmitMedals)(int server, const char* game, const char* gameMode, const char* userName, const char* password,
                         const char* medalList, const char* cipherKey);
    /* 0 running, 1 finished, anything else failed. */
    int (*GetStatus)(int server);
    /* The reply text of a finished request. */
    const char* (*GetContents)(int server);
    /* Called once before the module is unloaded. */
    void (*FreeLocalServer)(int server);
} HiscoreServerApi;

typedef const HiscoreServerApi* (*HiscoreServerGetInterfaceFn)(void);

#ifdef __cplusplus
}
#endif

#endif
