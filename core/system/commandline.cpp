/*
 * Splits a command line into tokens once, in the constructor, and answers each later question from
 * the first token that begins with the given text. Tokens remember their byte offset in the line,
 * so CheatCode can check the spacing between two of them and OptionPairs can read on past the end
 * of one. JoinCommandLine works the other way and builds a line whose quotes the constructor
 * understands.
 */
#include "core/system/commandline.h"

#include <cstring>

namespace TS50 {

namespace {
const char* gCommandLine = "";
}  // namespace

const char* GetCommandLineText() { return gCommandLine; }
// Null becomes an empty string, so GetCommandLineText never returns null.
void SetCommandLineText(const char* commandLine) { gCommandLine = commandLine ? commandLine : ""; }

TCommandLine::TCommandLine(const char* line) : mLine(line ? line : "") {
    const char* text = mLine.CStr();
    const std::int32_t length = mLine.ByteLength();
    std::int32_t i = 0;
    while (i < length) {
        while (i < length && (text[i] == ' ' || text[i] == '\t')) ++i;
        if (i >= length) break;
        const std::int32_t start = i;
        bool quoted = false;
        // Quotes switch the mode but stay in the token's text for Value to strip. An unclosed
        // quote takes in the rest of the line.
        while (i < length && (quoted || (text[i] != ' ' && text[i] != '\t'))) {
            if (text[i] == '"') quoted = !quoted;
            ++i;
        }
        mTokens.push_back({start, TString(text + start, i - start)});
    }
}

const TCommandLine::TToken* TCommandLine::Find(const char* name) const {
    const std::size_t nameLength = std::strlen(name);
    // A prefix test: "-x" also finds "-xy=1", so a switch with a value is best named with its "=".
    // The result points into mTokens and lives no longer than this object.
    for (const TToken& token : mTokens)
        if (std::strncmp(token.text.CStr(), name, nameLength) == 0) return &token;
    return nullptr;
}

bool TCommandLine::Has(const char* name) const { return Find(name) != nullptr; }

TString TCommandLine::Value(const char* name) const {
    const TToken* token = Find(name);
    if (!token) return TString();
    TString value = token->text.Substring(static_cast<std::int32_t>(std::strlen(name)));
    if (value.CStr()[0] == '"') {
        // For -x="a b" and the name "-x=", the closing quote is at index 4, so three characters
        // from index 1 remain: a b.
        const std::int32_t end = value.FindChar('"', TStringFlags(), 1);
        value = value.Substring(1, end == TString::kNotFound ? -1 : end - 1);
    }
    return value;
}

TString TCommandLine::CheatCode() const {
    const TToken* token = Find("--cheat");
    if (!token) return TString();
    const std::int32_t nameLength = 7;
    // "--cheat=AB" has 10 bytes, so the text from byte 8 is the code; "--cheat=" has 8 and yields
    // nothing.
    if (token->text.ByteLength() > nameLength + 1) return token->text.Substring(nameLength + 1);
    if (token->text.ByteLength() == nameLength && token + 1 < mTokens.data() + mTokens.size()) {
        // Exactly one separator between the switch and the code.
        if (token[1].start == token->start + nameLength + 1) return token[1].text;
    }
    return TString();
}

std::vector<std::pair<TString, TString>> TCommandLine::OptionPairs() const {
    std::vector<std::pair<TString, TString>> pairs;
    const TToken* token = Find("options=");
    if (!token) return pairs;
    // Reads from the whole line, not the token, because a single space also separates pairs:
    // "options=a=1&b=2 c=3" gives three.
    TString rest(mLine.CStr() + token->start + 8);  // token starts are byte offsets
    // Each pass drops one separator, so a second space in a row is left in front and ends the
    // list.
    while (rest.IsNotEmpty() && rest.CStr()[0] != ' ') {
        const std::int32_t equals = rest.FindChar('=');
        if (equals == TString::kNotFound) break;
        TString key = rest.Substring(0, equals);
        rest = rest.Substring(equals + 1);
        std::int32_t end = rest.FindChar('&');
        if (end == TString::kNotFound)
            end = rest.FindChar(' ');
        else {
            // In "1 b=2&c=3" the space at 1 comes before the "&" at 5, so the value is "1".
            const std::int32_t space = rest.FindChar(' ');
            if (space != TString::kNotFound && space < end) end = space;
        }
        if (end == TString::kNotFound) {
            pairs.emplace_back(key, rest);
            rest = TString();
        } else {
            pairs.emplace_back(key, rest.Substring(0, end));
            rest = rest.Substring(end + 1);
        }
    }
    return pairs;
}

std::string JoinCommandLine(int count, const char* const* arguments) {
    std::string line;
    for (int i = 0; i < count; ++i) {
        const std::string argument = arguments[i];
        if (i > 0) line += ' ';
        if (argument.find_first_of(" \t") == std::string::npos) {
            line += argument;
            continue;
        }
        // -x=a b becomes -x="a b", which keeps the switch at the start of the token where Find
        // looks for it.
        const std::size_t equals = argument.find('=');
        const std::size_t valueStart = equals == std::string::npos ? 0 : equals + 1;
        line += argument.substr(0, valueStart) + '"' + argument.substr(valueStart) + '"';
    }
    return line;
}

bool IsCommandLineOptionRefused(const TString& key) {
    TString lower = key;
    lower.ToLower();
    // The machine id is refused with them: with it, one published cheat code would work on every machine. A link or
    // shortcut that starts the game must not make it load code or send the player's statistics elsewhere either.
    static const char* const kRefused[] = {"cheatmode",      "encryptionkey",       "computerid",  "encryption",
                                           "handlermodules", "hiscoreservermodule", "postmetrics", "site"};
    // Compares whole keys in lower case, so "CheatMode" is refused but "sites" is not.
    for (const char* refused : kRefused)
        if (lower == refused) return true;
    return false;
}

}  // namespace TS50
