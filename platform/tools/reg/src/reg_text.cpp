/*
 * Converts a list of settings-store entries to a line-based text form and back. ExportText sorts
 * the entries, writes a bracketed key line whenever the key changes, and writes a quoted
 * "name"="value" line for each entry, using Quote to escape and NeedsQuotedKey to decide when a
 * key is quoted too. ParseText walks the text line by line, skipping blank and comment lines. It
 * keeps the current key from the latest key line (ParseKey) and turns every other line into an
 * entry through ParseValue. Both parsers rely on Unquote, which reverses Quote's escapes, and the
 * first bad line stops parsing with a numbered message.
 */
#include "reg_text.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

namespace korvex::reg {
namespace {

// Control bytes are 0x00 to 0x1F and 0x7F only; bytes 0x80 and above count as printable, so UTF-8
// sequences pass through unescaped.
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Backslash, quote, LF, CR and tab get two-character escapes; any other control byte becomes \x
// with two upper-case hex digits, e.g. byte 0x01 gives \x01; all other bytes are copied as they
// are.
std::string Quote(std::string_view text) {
    std::string out = "\"";
    for (char ch : text) {
        // The unsigned copy gives IsControl and %02X a byte value in 0..255.
        auto c = static_cast<unsigned char>(ch);
        switch (ch) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (IsControl(c)) {
                    // "\xHH" plus the terminating NUL needs 5 bytes, so 8 is enough.
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "\\x%02X", c);
                    out += hex;
                } else {
                    out += ch;
                }
        }
    }
    return out + "\"";
}

// A bare key starting with a quote would be read back by ParseKey as a quoted key, and a control
// byte such as LF would split the line, so only these keys are quoted; a key holding "]" can stay
// bare because ParseKey reads up to the line's last "]".
bool NeedsQuotedKey(std::string_view key) {
    if (!key.empty() && key.front() == '"') return true;
    return std::any_of(key.begin(), key.end(),
                       [](char c) { return IsControl(static_cast<unsigned char>(c)); });
}

// Accepts both letter cases, giving 0..15, or -1 for any other character.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads a quoted string starting at line[*pos] == '"'; leaves *pos after the closing quote.
bool Unquote(std::string_view line, size_t* pos, std::string* out, std::string* error) {
    // On failure *pos is left unchanged.
    if (*pos >= line.size() || line[*pos] != '"') {
        *error = "expected a quoted text";
        return false;
    }
    // Cleared so that a reused string holds only this text.
    out->clear();
    for (size_t i = *pos + 1; i < line.size(); ++i) {
        char c = line[i];
        // The first unescaped quote ends the text, and the caller checks what follows it from
        // *pos.
        if (c == '"') {
            *pos = i + 1;
            return true;
        }
        if (c != '\\') {
            *out += c;
            continue;
        }
        // A backslash that is the last character of the line leaves the loop and is reported as
        // unterminated.
        if (++i >= line.size()) break;
        switch (line[i]) {
            case '\\':
                *out += '\\';
                break;
            case '"':
                *out += '"';
                break;
            case 'n':
                *out += '\n';
                break;
            case 'r':
                *out += '\r';
                break;
            case 't':
                *out += '\t';
                break;
            case 'x': {
                // Both digits must lie inside the line; e.g. a line ending in \x4 gives low = -1
                // and an error.
                int high = i + 1 < line.size() ? HexDigit(line[i + 1]) : -1;
                int low = i + 2 < line.size() ? HexDigit(line[i + 2]) : -1;
                if (high < 0 || low < 0) {
                    *error = "\\x needs two hexadecimal digits";
                    return false;
                }
                *out += static_cast<char>(high * 16 + low);
                // Skips the two digits; the loop's ++i then moves past the second one.
                i += 2;
                break;
            }
            // Escapes that Quote never writes are rejected rather than kept literally.
            default:
                *error = std::string("unknown escape \\") + line[i];
                return false;
        }
    }
    *error = "unterminated quoted text";
    return false;
}

// The caller has already seen "[" at the front. A bare key is taken as it stands, e.g. "[a]b]"
// gives key "a]b", and "[]" gives the empty key.
bool ParseKey(std::string_view line, std::string* key, std::string* error) {
    if (line.size() < 2 || line.back() != ']') {
        *error = "a key line must end with ]";
        return false;
    }
    std::string_view inner = line.substr(1, line.size() - 2);
    if (inner.empty() || inner.front() != '"') {
        *key = std::string(inner);
        return true;
    }
    size_t pos = 0;
    if (!Unquote(inner, &pos, key, error)) return false;
    // A quoted key must fill the brackets entirely, so ["k"x] is an error.
    if (pos != inner.size()) {
        *error = "text after the quoted key";
        return false;
    }
    return true;
}

// The name's quote must be the first character and "=" must follow it directly, so "n" = "v"
// fails; only spaces or tabs may follow the value.
bool ParseValue(std::string_view line, std::string* name, std::string* value, std::string* error) {
    size_t pos = 0;
    if (!Unquote(line, &pos, name, error)) return false;
    if (pos >= line.size() || line[pos] != '=') {
        *error = "expected = after the name";
        return false;
    }
    ++pos;
    if (!Unquote(line, &pos, value, error)) return false;
    if (line.find_first_not_of(" \t", pos) != std::string_view::npos) {
        *error = "text after the value";
        return false;
    }
    return true;
}

}  // namespace

// Taken by value so that sorting leaves the caller's vector alone; std::string comparison orders
// bytes as unsigned values.
std::string ExportText(std::vector<korvex::store::Entry> entries) {
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return std::tie(a.key, a.name) < std::tie(b.key, b.name);
    });
    // Starts with ";", so ParseText skips it on import.
    std::string text = "; Korvex settings store\n";
    // Points into the sorted vector, which does not change inside the loop. Equal keys are
    // adjacent after sorting, so each key gets one section line.
    const std::string* section = nullptr;
    for (const auto& e : entries) {
        if (!section || *section != e.key) {
            // A blank line comes before each section; e.g. a key holding a newline is written as
            // ["odd\nkey"].
            text += "\n[" + (NeedsQuotedKey(e.key) ? Quote(e.key) : e.key) + "]\n";
            section = &e.key;
        }
        // Names and values are always quoted, even when empty: ""="".
        text += Quote(e.name) + "=" + Quote(e.value) + "\n";
    }
    return text;
}

// Entries already appended stay in *entries when a later line fails.
bool ParseText(std::string_view text, std::vector<korvex::store::Entry>* entries,
               std::string* error) {
    // A byte-order mark is no part of the first line.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // Only a mark at the very start is removed; one further in is an ordinary byte.
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.remove_prefix(kByteOrderMark.size());
    std::string key;
    bool haveKey = false;
    // Counts every line, skipped ones included, so the number in a message matches the line number
    // an editor shows.
    size_t number = 0;
    while (!text.empty()) {
        ++number;
        // A last line without a newline is still read, and a final newline adds no extra empty
        // line because the loop stops once text is empty.
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Tolerate CRLF: a raw CR never occurs in an exported line (it is escaped).
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        std::string problem;
        // A comment must start in the first column; an indented ";" line is parsed as a value and
        // fails.
        if (line.find_first_not_of(" \t") == std::string_view::npos || line.front() == ';' ||
            line.front() == '#') {
            continue;
        } else if (line.front() == '[') {
            // A later key line replaces the current key; a failed one falls through to the error
            // below.
            if (ParseKey(line, &key, &problem)) {
                haveKey = true;
                continue;
            }
        } else if (!haveKey) {
            problem = "a value before the first [key] line";
        } else {
            // Each value takes the key of the latest key line.
            korvex::store::Entry entry{key, {}, {}};
            if (ParseValue(line, &entry.name, &entry.value, &problem)) {
                entries->push_back(std::move(entry));
                continue;
            }
        }
        *error = "line " + std::to_string(number) + ": " + problem;
        return false;
    }
    return true;
}

}  // namespace korvex::reg
