/* A high-score server module for the module tests: it answers every request at once with a fixed reply and
   keeps a log of the calls it received, readable through vtservlet_test_log. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/online/hiscoreserverapi.h"

/* Starts out empty as static storage and is kept NUL-terminated by the functions that write to it. */
static char g_log[8192];
/* NULL means that no request was made yet. It points only at string literals, so nothing has to be
   freed. */
static const char* g_reply;

/* The limit given to strncat leaves out the NUL, hence the extra 1. Text that no longer fits is
   cut off without notice. The text must not be NULL; NoteOr is for arguments that may be. */
static void Note(const char* text) { strncat(g_log, text, sizeof g_log - strlen(g_log) - 1); }

static void NoteOr(const char* text) { Note(text ? text : "(null)"); }

/* The handle is a fixed number that the other functions ignore, since all state is global. */
static int CreateLocalServer(void) {
    Note("create;");
    return 7;
}

static void SetServerInfo(int server, const char* game, const char* key, const char* const* modes, int modeCount,
                          const char* const* medals, int medalCount) {
    Note("info:");
    Note(game);
    Note(",");
    Note(key);
    for (int i = 0; i < modeCount; ++i) {
        Note(",");
        Note(modes[i]);
    }
    /* A NULL medal list is logged as such, which sets it apart from an empty list. The loop below
       then relies on a count of 0. */
    Note(medals ? "" : ",nomedals");
    for (int i = 0; i < medalCount; ++i) {
        Note(",");
        Note(medals[i]);
    }
    Note(";");
}

static void LoadServerDefFile(int server) { Note("deffile;"); }

static void RequestCategoryInformation(int server, const char* game) {
    Note("categories;");
    g_reply = "<hiscore><tables><table table=\"local\" name=\"On this computer\"/></tables></hiscore>";
}

/* Key and account may be NULL, so a log entry can read "scores:normal,(null),(null);". The mode
   may not. */
static void RequestScores(int server, const char* game, const char* mode, const char* key, const char* account) {
    Note("scores:");
    Note(mode);
    Note(",");
    NoteOr(key);
    Note(",");
    NoteOr(account);
    Note(";");
    g_reply = "<hiscore><scores><score name=\"module\" score=\"42\" rank=\"1\" guid=\"m1\"/></scores></hiscore>";
}

static void SubmitScore(int server, const char* game, const char* mode, const char* user, const char* password,
                        const char* guid, const char* version, const char* data, int score, const char* key,
                        const char* medals) {
    char number[32];
    snprintf(number, sizeof number, "%d", score);
    Note("score:");
    Note(user);
    Note(",");
    Note(number);
    Note(",");
    Note(medals);
    Note(";");
    g_reply = "<hiscore><score/></hiscore>";
}

static void SubmitMedals(int server, const char* game, const char* mode, const char* user, const char* password,
                         const char* medals, const char* key) {
    Note("medals:");
    Note(user);
    Note(",");
    Note(medals);
    Note(";");
    g_reply = "<hiscore><medals/></hiscore>";
}

/* Follows from the reply alone: 2 before the first request and after a free, 1 as soon as a
   request has set a reply. */
static int GetStatus(int server) { return g_reply ? 1 : 2; }

static const char* GetContents(int server) { return g_reply; }

/* The log is kept, so a test can still find "free;" in it afterwards. */
static void FreeLocalServer(int server) {
    Note("free;");
    g_reply = NULL;
}

/* Not const, because the version is written anew each time the interface is asked for. */
static HiscoreServerApi g_api = {HISCORE_SERVER_API_VERSION,
                                 CreateLocalServer,
                                 SetServerInfo,
                                 LoadServerDefFile,
                                 RequestCategoryInformation,
                                 RequestScores,
                                 SubmitScore,
                                 SubmitMedals,
                                 GetStatus,
                                 GetContents,
                                 FreeLocalServer};

const HiscoreServerApi* HiscoreServer_GetInterface(void) {
    /* The tests pose as a module of another interface version through the environment. */
    const char* version = getenv("VTSERVLET_TEST_VERSION");
    /* The environment is read on every call, so a test can change the version between two loads. */
    g_api.version = version ? atoi(version) : HISCORE_SERVER_API_VERSION;
    return &g_api;
}

const char* vtservlet_test_log(void) { return g_log; }

void vtservlet_test_reset(void) {
    /* Ending the string at its first byte is enough, because Note looks for the end with strlen. */
    g_log[0] = 0;
    g_reply = NULL;
}
