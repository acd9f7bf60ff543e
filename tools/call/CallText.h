// Text in and out of korvex-call (plain C++: the tool starts without Qt).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvex::call {

// A value as korvex-call sends or prints it.
struct Value {
    enum class Kind { None, Bool, Int32, Int64, Double, String, Array };
    Kind kind = Kind::None;
    bool b = false;
    int64_t i = 0;  // Int32 and Int64
    double d = 0;
    std::string s;
    std::vector<Value> items;  // Array

    static Value Bool(bool v);
    static Value Int32(int32_t v);
    static Value Int64(int64_t v);
    static Value Double(double v);
    static Value String(std::string v);
    static Value Array(std::vector<Value> v);
    bool operator==(const Value& o) const;  // NaN equals NaN here
};

// The typed argument for a text: "True"/"False" (any case) a boolean; an integer an int32
// (int64 when it does not fit, a double beyond that); a decimal ("1.5", "-.5", "2e3") a
// double; "nan", "inf", "infinity" (any case, inf signed) the double NaN or infinity, so that
// they reach the server to be judged there; "[a,b,...]" an array whose elements are typed the
// same way (blanks around them ignored, "[]" empty; an element in double quotes is text, with
// \" and \\ inside, and may hold commas); anything else the text itself. The server converts
// to the parameter type.
Value TypedArgument(std::string_view text);

struct Token {
    std::string text;
    bool quoted = false;  // a quoted token is always a string argument
};

// Splits an operation line of the standard-input mode at blanks. Double quotes group words
// into one token; inside them \" and \\ stand for " and \. A token starting with [ runs to its
// closing ] (blanks and quoted commas inside stay in it). False, with the reason, for an
// unterminated quote or bracket.
bool SplitLine(std::string_view line, std::vector<Token>& tokens, std::string* error);

// One-shot output: booleans True/False, numbers in plain text, text as it is, arrays one
// element per line; no value gives no output. Ends with a line feed unless empty.
std::string PlainText(const Value& value);

// Standard-input mode output: the value as JSON (true/false, numbers, "strings", arrays);
// no value is null.
std::string JsonText(const Value& value);

// A double as its shortest text that reads back the same ("90", "0.025", "1e+20").
std::string NumberText(double d);

}  // namespace korvex::call
