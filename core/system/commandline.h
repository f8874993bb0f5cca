#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/base/tstring.h"

namespace TS50 {

// The program's command line as the engine reads it: split into tokens at spaces and tabs (a double-quoted
// stretch stays in one token), and a switch matches only at the start of a token, so a switch text inside a
// value or a path never counts.
class TCommandLine {
public:
    explicit TCommandLine(const char* line);

    bool Has(const char* name) const;
    // The characters of the token behind the switch; a value that starts with a double quote ends before the
    // next one (quotes removed). Empty when the switch is missing.
    TString Value(const char* name) const;
    // "--cheat CODE" or "--cheat=CODE": the text one character behind the switch up to the next space; empty when
    // nothing follows.
    TString CheatCode() const;
    // The key=value pairs behind "options=": pairs end at "&" or at a space, whichever comes first; the list ends
    // at the end of the line, at a double space or at a piece without "=".
    std::vector<std::pair<TString, TString>> OptionPairs() const;

private:
    struct TToken {
        std::int32_t start;
        TString text;
    };
    const TToken* Find(const char* name) const;

    TString mLine;
    std::vector<TToken> mTokens;
};

// One line from a native program's separate arguments, read back by TCommandLine as the same tokens: an argument
// with a space or tab has its value (after the first "=", else the whole argument) in double quotes.
std::string JoinCommandLine(int count, const char* const* arguments);

// The command line kept for switch tests: the caller's line while EngineMain runs, "" otherwise. The line is the
// caller's; only the pointer is kept.
const char* GetCommandLineText();
void SetCommandLineText(const char* commandLine);

// Keys that "options=" may not set: they decide cheat mode (with the machine id), how player data is enciphered,
// whether modules from the program's folder are loaded, and whether and where play statistics are sent. The
// program's own settings file may still set them.
bool IsCommandLineOptionRefused(const TString& key);

}  // namespace TS50
