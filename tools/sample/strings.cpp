/*
 * Reads label and text pairs out of spreadsheet XML by plain text search, without an XML parser.
 * ReadStrings finds each row, cuts out its first two data cells and passes their content through
 * Unescape before storing the pair. On failure the rows read so far stay in the caller's map.
 */
#include "tools/sample/strings.h"

#include <cstdlib>
#include <vector>

namespace sample {

namespace {

// The character data with its entities (&lt; &gt; &amp; &quot; &apos; and &#n;) resolved; false on another one.
bool Unescape(const std::string& text, std::string* out) {
    out->clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            *out += text[i];
            continue;
        }
        const std::size_t end = text.find(';', i);
        // This allows at most seven characters between & and ;, so a lone & is not paired with a
        // semicolon far behind it.
        if (end == std::string::npos || end - i > 8) return false;
        const std::string name = text.substr(i + 1, end - i - 1);
        static const std::pair<const char*, char> kNamed[] = {
            {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
        bool known = false;
        for (const auto& [entity, c] : kNamed) {
            if (name == entity) {
                *out += c;
                known = true;
            }
        }
        if (!known && name.size() > 1 && name[0] == '#') {
            // Only decimal codes work: "#65" gives 'A', while "#x41" reads as 0 and is refused.
            // Codes up to 126 fit in one char.
            const long code = std::strtol(name.c_str() + 1, nullptr, 10);
            if (code <= 0 || code > 126) return false;
            *out += static_cast<char>(code);
            known = true;
        }
        if (!known) return false;
        i = end;
    }
    return true;
}

}  // namespace

bool ReadStrings(const std::string& xml, Strings* out, std::string* error) {
    int row = 0;
    for (std::size_t at = xml.find("<Row"); at != std::string::npos; at = xml.find("<Row", at)) {
        ++row;
        const std::size_t end = xml.find("</Row>", at);
        if (end == std::string::npos) {
            *error = "row " + std::to_string(row) + " has no end";
            return false;
        }
        std::vector<std::string> cells;
        // The bound on data keeps the search from running into the next row when this one has
        // fewer than two cells.
        for (std::size_t data = xml.find("<Data", at); data != std::string::npos && data < end && cells.size() < 2;
             data = xml.find("<Data", data + 1)) {
            const std::size_t open = xml.find('>', data);
            const std::size_t close = xml.find("</Data>", data);
            if (open == std::string::npos || close == std::string::npos || close > end || open > close) {
                *error = "row " + std::to_string(row) + " has a broken cell";
                return false;
            }
            std::string text;
            if (!Unescape(xml.substr(open + 1, close - open - 1), &text)) {
                *error = "row " + std::to_string(row) + " has an entity the table does not know";
                return false;
            }
            cells.push_back(text);
        }
        // A row with a single cell or an empty label is passed over without an error.
        if (cells.size() == 2 && !cells[0].empty()) (*out)[cells[0]] = cells[1];
        at = end;
    }
    return true;
}

}  // namespace sample
