#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/base/tstring.h"

namespace TS50 {

// One row of a local score table or of a server score list.
struct HiscoreRow {
    std::int32_t rank = 0;  // competition rank: equal scores share the rank of the first of them
    std::int32_t score = 0;
    TString name;      // local rows: the player; server rows: the name the server gives
    TString gameData;  // free text given with the score
    TString version;   // local rows: setting "version" when made; server rows: attribute "ver"
    bool anonymous = true;
    bool submitted = false;  // local rows: sent and accepted by the server
    TString guid;            // 32 lower-case hexadecimal digits for local rows
};

// A game mode's local table: rows sorted by score, highest first, at most kMaxRows of them.
struct HiscoreTable {
    static constexpr std::size_t kMaxRows = 500;
    TString name;
    std::vector<HiscoreRow> rows;
};

struct HiscoreMedal {
    TString medalName;
    TString type;  // "game": held once; "type": held once per game mode
    TString mode;  // the game mode current when it was awarded
    TString gameData;
    bool submitted = false;
};

// A server account a player chose to remember. The password is never kept: the player types it for each
// submission.
struct HiscoreAccount {
    TString player;
    TString userName;
};

struct HiscoreCategory {
    TString key;   // sent back as the request field "table"
    TString name;  // shown to the player as text
};

// Everything "user:hiscore.dat" keeps. Maps are ordered by the engine's string order, which is also the order of
// the file's elements.
struct HiscoreStore {
    std::map<TString, HiscoreAccount> accounts;           // by player
    std::map<TString, HiscoreTable> tables;               // by game mode
    std::map<TString, std::vector<HiscoreMedal>> medals;  // by player, award order

    bool IsEmpty() const { return accounts.empty() && tables.empty() && medals.empty(); }
};

}  // namespace TS50
