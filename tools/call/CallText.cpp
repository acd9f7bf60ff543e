#include "tools/call/CallText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace korvex::call {
namespace {

// Compares case-insensitively for ASCII letters only; every other byte must match exactly.
bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// ^[+-]?[0-9]+$
bool IsInteger(std::string_view t) {
    // A lone sign fails, because "+" leaves i at the end, and so does the empty text.
    size_t i = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
    if (i == t.size()) return false;
    for (; i < t.size(); ++i)
        if (!IsDigit(t[i])) return false;
    return true;
}

// ^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?$
bool IsDecimal(std::string_view t) {
    size_t i = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
    // digits counts the digits on both sides of the point, so "3." and ".5" pass while "." and
    // "+." fail.
    size_t digits = 0;
    while (i < t.size() && IsDigit(t[i])) ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && IsDigit(t[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    // An exponent needs at least one digit, so "2e" and "2e+" are rejected and stay strings.
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        size_t exp = 0;
        while (i < t.size() && IsDigit(t[i])) ++i, ++exp;
        if (exp == 0) return false;
    }
    // Anything left over fails the test, as the second point in "1.2.3" does after "1.2" has been
    // read.
    return i == t.size();
}

double ToDouble(std::string_view t) {
    // The text is copied because strtod needs a zero-terminated string, and a string_view may not
    // end in one.
    const std::string s(t);
    return std::strtod(s.c_str(), nullptr);  // LC_NUMERIC stays "C": the tool never sets it
}

// Only spaces and tabs are stripped, which is a narrower set than SplitLine's blanks.
std::string_view Trim(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    return t;
}

// The order of checks matters. "nan" is matched only without a sign, so "-nan" fails every later
// test and is sent as the string "-nan". inf and infinity accept a sign.
Value Scalar(std::string_view text) {
    if (EqualNoCase(text, "True")) return Value::Bool(true);
    if (EqualNoCase(text, "False")) return Value::Bool(false);
    if (EqualNoCase(text, "nan")) return Value::Double(std::numeric_limits<double>::quiet_NaN());
    {
        std::string_view t = text;
        bool negative = false;
        if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
            negative = t[0] == '-';
            t.remove_prefix(1);
        }
        if (EqualNoCase(t, "inf") || EqualNoCase(t, "infinity")) {
            const double inf = std::numeric_limits<double>::infinity();
            return Value::Double(negative ? -inf : inf);
        }
    }
    if (IsInteger(text)) {
        long long v = 0;
        // IsInteger guarantees at least one character, so text[0] is in range. from_chars does not
        // accept a leading '+', so the '+' is skipped here.
        const char* begin = text.data() + (text[0] == '+' ? 1 : 0);
        const auto [end, ec] = std::from_chars(begin, text.data() + text.size(), v);
        // When the number overflows long long, from_chars reports an error and the text is read as
        // a double instead, so twenty nines become 1e20.
        if (ec == std::errc() && end == text.data() + text.size()) {
            // 2147483647 still fits and stays Int32; 2147483648 is the first value that becomes
            // Int64.
            if (v >= std::numeric_limits<int32_t>::min() &&
                v <= std::numeric_limits<int32_t>::max()) {
                return Value::Int32(static_cast<int32_t>(v));
            }
            return Value::Int64(v);
        }
        return Value::Double(ToDouble(text));
    }
    if (IsDecimal(text)) return Value::Double(ToDouble(text));
    // Empty text, "0x10" and anything else left unmatched are sent as the text itself.
    return Value::String(std::string(text));
}

// Reads a double-quoted text starting at line[i] == '"'; i ends past the closing quote.
bool Quoted(std::string_view line, size_t& i, std::string& out) {
    // Skips the opening quote. A backslash escapes only " and \; before any other character it is
    // kept, so \n stays two characters. On false, i has reached the end of the line and out holds
    // the partial text.
    ++i;
    while (i < line.size()) {
        const char c = line[i++];
        if (c == '"') return true;
        if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
            out += line[i++];
        } else {
            out += c;
        }
    }
    return false;
}

// The elements of "[...]"; false when a quote is not closed or text follows a quoted element.
bool ArrayItems(std::string_view inner, std::vector<Value>& items) {
    // Contents made only of blanks give an empty array, not one empty-string element.
    if (Trim(inner).empty()) return true;
    size_t i = 0;
    for (;;) {
        while (i < inner.size() && (inner[i] == ' ' || inner[i] == '\t')) ++i;
        if (i < inner.size() && inner[i] == '"') {
            std::string text;
            if (!Quoted(inner, i, text)) return false;
            while (i < inner.size() && (inner[i] == ' ' || inner[i] == '\t')) ++i;
            // After a quoted element, only blanks followed by a comma or the end may come, so
            // "\"a\" b" fails here.
            if (i < inner.size() && inner[i] != ',') return false;
            items.push_back(Value::String(std::move(text)));
        } else {
            // An unquoted element runs to the next comma and is trimmed. "[1,,2]" therefore gets
            // an empty string between the numbers, and "[1,]" ends with an empty string.
            const size_t comma = inner.find(',', i);
            const std::string_view element =
                Trim(inner.substr(i, comma == std::string_view::npos ? comma : comma - i));
            items.push_back(Scalar(element));
            i = comma == std::string_view::npos ? inner.size() : comma;
        }
        // At this point i is either at the end or on a comma, and stepping past the comma starts
        // the next element.
        if (i >= inner.size()) return true;
        ++i;  // the comma
    }
}

void AppendJsonString(std::string& out, std::string_view s) {
    out += '"';
    for (const char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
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
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(c));
                    out += buf;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

// None and nested arrays have no scalar form and give an empty string, so a nested array prints as
// an empty line in PlainText.
std::string ScalarText(const Value& v) {
    switch (v.kind) {
        case Value::Kind::Bool:
            return v.b ? "True" : "False";
        case Value::Kind::Int32:
        case Value::Kind::Int64:
            return std::to_string(v.i);
        case Value::Kind::Double:
            return NumberText(v.d);
        case Value::Kind::String:
            return v.s;
        default:
            return std::string();
    }
}

void AppendJson(std::string& out, const Value& v) {
    switch (v.kind) {
        case Value::Kind::None:
            out += "null";
            break;
        case Value::Kind::Bool:
            out += v.b ? "true" : "false";
            break;
        case Value::Kind::Int32:
        case Value::Kind::Int64:
            out += std::to_string(v.i);
            break;
        case Value::Kind::Double:
            out += std::isfinite(v.d) ? NumberText(v.d) : "null";  // JSON has no NaN
            break;
        case Value::Kind::String:
            AppendJsonString(out, v.s);
            break;
        // Nested arrays recurse. Elements are joined by commas with no spaces, as in [0,10,-5].
        case Value::Kind::Array:
            out += '[';
            for (size_t i = 0; i < v.items.size(); ++i) {
                if (i) out += ',';
                AppendJson(out, v.items[i]);
            }
            out += ']';
            break;
    }
}

}  // namespace

// Each factory sets kind and its own field only; the other fields keep their defaults, which
// operator== never reads for that kind.
Value Value::Bool(bool v) {
    Value x;
    x.kind = Kind::Bool;
    x.b = v;
    return x;
}
Value Value::Int32(int32_t v) {
    Value x;
    x.kind = Kind::Int32;
    x.i = v;
    return x;
}
Value Value::Int64(int64_t v) {
    Value x;
    x.kind = Kind::Int64;
    x.i = v;
    return x;
}
Value Value::Double(double v) {
    Value x;
    x.kind = Kind::Double;
    x.d = v;
    return x;
}
Value Value::String(std::string v) {
    Value x;
    x.kind = Kind::String;
    x.s = std::move(v);
    return x;
}
Value Value::Array(std::vector<Value> v) {
    Value x;
    x.kind = Kind::Array;
    x.items = std::move(v);
    return x;
}

bool Value::operator==(const Value& o) const {
    if (kind != o.kind) return false;
    switch (kind) {
        case Kind::None:
            return true;
        case Kind::Bool:
            return b == o.b;
        case Kind::Int32:
        case Kind::Int64:
            return i == o.i;
        case Kind::Double:
            return d == o.d || (std::isnan(d) && std::isnan(o.d));
        case Kind::String:
            return s == o.s;
        case Kind::Array:
            return items == o.items;
    }
    return false;
}

std::string NumberText(double d) {
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
    // Zero is handled before the digit loop so that its sign survives: -0.0 gives "-0".
    if (d == 0) return std::signbit(d) ? "-0" : "0";
    // The fewest significant digits that read back the same.
    char buf[64];
    // %.*e with precision p writes p+1 significant digits, and 17 digits always read a double back
    // exactly, so the loop stops at 16 at the latest. For 0.025, "2e-02" does not read back but
    // "2.5e-02" does.
    for (int precision = 0; precision <= 16; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*e", precision, d);
        if (std::strtod(buf, nullptr) == d) break;
    }
    std::string_view text(buf);
    const bool negative = text[0] == '-';
    if (negative) text.remove_prefix(1);
    // From "2.5e-02" this yields digits "25", exponent -2 and count 2.
    const size_t e = text.find('e');
    std::string digits;
    for (const char c : text.substr(0, e))
        if (c != '.') digits += c;
    const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    const int count = static_cast<int>(digits.size());
    // Plain and exponent forms; the shorter is written, the plain one on a tie.
    std::string plain;
    // For 100000 (digits "1", exponent 5) zeros pad the digits to "100000". For 123.456 (exponent
    // 2) the point goes after exponent+1 digits. For 0.025 the negative exponent gives "0." plus
    // -exponent-1 zeros plus the digits, which is "0.025".
    if (exponent >= 0) {
        if (exponent + 1 >= count) {
            plain = digits + std::string(exponent + 1 - count, '0');
        } else {
            plain = digits.substr(0, exponent + 1) + '.' + digits.substr(exponent + 1);
        }
    } else {
        plain = "0." + std::string(-exponent - 1, '0') + digits;
    }
    char expText[16];
    // %02d writes at least two exponent digits, as in e+05, and more when needed, as in e+308.
    std::snprintf(expText, sizeof expText, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    std::string scientific = digits.substr(0, 1);
    if (count > 1) scientific += '.' + digits.substr(1);
    scientific += expText;
    // The strict comparison keeps the plain form on a tie. 0.001 stays "0.001" rather than
    // "1e-03", 100000 becomes "1e+05", and 120000 stays plain against "1.2e+05".
    const std::string& chosen = scientific.size() < plain.size() ? scientific : plain;
    return negative ? '-' + chosen : chosen;
}

Value TypedArgument(std::string_view text) {
    // Text is tried as an array only when it both starts with [ and ends with ]. If its contents
    // fail, as "[\"open]" does, the whole text goes to Scalar and is sent as a string.
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
        std::vector<Value> items;
        if (ArrayItems(text.substr(1, text.size() - 2), items))
            return Value::Array(std::move(items));
    }
    return Scalar(text);
}

bool SplitLine(std::string_view line, std::vector<Token>& tokens, std::string* error) {
    // On failure, the tokens read before the error stay in the vector. A quote starts a token only
    // at the token's beginning and is kept literally inside a bare word. Tokens need no blank
    // between them: "\"a\"b" gives "a" and then "b".
    tokens.clear();
    size_t i = 0;
    const size_t n = line.size();
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    };
    while (i < n) {
        while (i < n && blank(line[i])) ++i;
        if (i >= n) break;
        Token token;
        if (line[i] == '"') {
            token.quoted = true;
            if (!Quoted(line, i, token.text)) {
                if (error) *error = "unterminated quote";
                return false;
            }
        } else if (line[i] == '[') {
            // Up to the closing bracket, quotes inside kept as written for TypedArgument.
            const size_t start = i;
            bool closed = false;
            while (i < n && !closed) {
                // Quoted text is skipped as a whole so that a ] inside it cannot close the
                // bracket. The decoded text is thrown away because the raw span is copied below.
                if (line[i] == '"') {
                    std::string ignored;
                    if (!Quoted(line, i, ignored)) {
                        if (error) *error = "unterminated quote";
                        return false;
                    }
                    continue;
                }
                // The first ] outside quotes ends the token, and any text right after it starts a
                // new token.
                closed = line[i++] == ']';
            }
            if (!closed) {
                if (error) *error = "unterminated bracket";
                return false;
            }
            token.text = std::string(line.substr(start, i - start));
        } else {
            while (i < n && !blank(line[i])) token.text += line[i++];
        }
        tokens.push_back(std::move(token));
    }
    return true;
}

std::string PlainText(const Value& value) {
    // No value prints nothing, not even a line feed, and an empty array prints nothing as well.
    if (value.kind == Value::Kind::None) return std::string();
    if (value.kind != Value::Kind::Array) return ScalarText(value) + '\n';
    std::string out;
    for (const Value& element : value.items) out += ScalarText(element) + '\n';
    return out;
}

std::string JsonText(const Value& value) {
    std::string out;
    AppendJson(out, value);
    return out;
}

}  // namespace korvex::call
