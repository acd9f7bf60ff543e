/*
 * Table-driven checks of the text conversions: how TypedArgument types text, how SplitLine groups
 * tokens and reports errors, the plain and JSON output forms, and the shortest numbers from
 * NumberText. Expected Values are compared with Value::operator==, and its rule that NaN equals
 * NaN is what lets the nan cases pass. Each failing case prints the value actually produced, as
 * JSON.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tools/call/CallText.h"

namespace korvex::call {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(TypedArgument, TypesFollowTheText) {
    struct Case {
        const char* text;
        Value expected;
    };
    // The cases cover the int32 edge at 2147483647 and 2147483648, an integer too long for int64
    // that falls back to a double, inf with a sign next to nan without one, and malformed arrays,
    // which come back as their whole text.
    const Case cases[] = {
        {"True", Value::Bool(true)},
        {"false", Value::Bool(false)},
        {"TRUE", Value::Bool(true)},
        {"90", Value::Int32(90)},
        {"-7", Value::Int32(-7)},
        {"+3", Value::Int32(3)},
        {"2147483647", Value::Int32(2147483647)},
        {"2147483648", Value::Int64(2147483648LL)},
        {"99999999999999999999", Value::Double(1e20)},
        {"1.5", Value::Double(1.5)},
        {"-0.25", Value::Double(-0.25)},
        {".5", Value::Double(0.5)},
        {"3.", Value::Double(3.0)},
        {"2e3", Value::Double(2000.0)},
        {"abc", Value::String("abc")},
        {"1.2.3", Value::String("1.2.3")},
        {"nan", Value::Double(kNaN)},
        {"NaN", Value::Double(kNaN)},
        {"inf", Value::Double(kInf)},
        {"-inf", Value::Double(-kInf)},
        {"+Infinity", Value::Double(kInf)},
        {"-nan", Value::String("-nan")},
        {"infin", Value::String("infin")},
        {"0x10", Value::String("0x10")},
        {"", Value::String("")},
        {"Truex", Value::String("Truex")},
        // Arrays: elements typed one by one, quoted elements are text and may hold commas.
        {"[1.5,2,-0.5]", Value::Array({Value::Double(1.5), Value::Int32(2), Value::Double(-0.5)})},
        {"[ True , false ]", Value::Array({Value::Bool(true), Value::Bool(false)})},
        {"[Red,\"Green, dark\",\"say \\\"hi\\\"\"]",
         Value::Array(
             {Value::String("Red"), Value::String("Green, dark"), Value::String("say \"hi\"")})},
        {"[]", Value::Array({})},
        {"[ ]", Value::Array({})},
        {"[7]", Value::Array({Value::Int32(7)})},
        {"[1,,2]", Value::Array({Value::Int32(1), Value::String(""), Value::Int32(2)})},
        {"[\"open]", Value::String("[\"open]")},    // unterminated quote: the text itself
        {"[\"a\" b]", Value::String("[\"a\" b]")},  // text after a quoted element
        {"[1,2", Value::String("[1,2")},
        {"1,2]", Value::String("1,2]")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TypedArgument(c.text), c.expected) << JsonText(TypedArgument(c.text));
    }
}

TEST(SplitLine, BlanksSeparateQuotesAndBracketsGroup) {
    std::vector<Token> tokens;
    ASSERT_TRUE(SplitLine("  call   Echo \"a  b\" \"\" x\t\"q\\\"\\\\\"  ", tokens, nullptr));
    ASSERT_EQ(tokens.size(), 6u);
    EXPECT_EQ(tokens[0].text, "call");
    EXPECT_FALSE(tokens[0].quoted);
    EXPECT_EQ(tokens[2].text, "a  b");
    EXPECT_TRUE(tokens[2].quoted);
    EXPECT_EQ(tokens[3].text, "");
    EXPECT_TRUE(tokens[3].quoted);
    EXPECT_EQ(tokens[4].text, "x");
    EXPECT_EQ(tokens[5].text, "q\"\\");

    // A ] inside quotes does not end the bracket token, and the token keeps its inner blanks and
    // quotes exactly as written.
    ASSERT_TRUE(SplitLine("call Sum [1, 2.5 , 3] [\"a ] b\", c] tail", tokens, nullptr));
    ASSERT_EQ(tokens.size(), 5u);
    EXPECT_EQ(tokens[2].text, "[1, 2.5 , 3]");
    EXPECT_FALSE(tokens[2].quoted);
    EXPECT_EQ(tokens[3].text, "[\"a ] b\", c]");
    EXPECT_EQ(tokens[4].text, "tail");

    std::string error;
    EXPECT_FALSE(SplitLine("call Echo \"open", tokens, &error));
    EXPECT_EQ(error, "unterminated quote");
    EXPECT_FALSE(SplitLine("call Sum [1, 2", tokens, &error));
    EXPECT_EQ(error, "unterminated bracket");
    // An open quote inside a bracket is reported as a quote error, because the quote is met before
    // the bracket is checked.
    EXPECT_FALSE(SplitLine("call Sum [\"1]", tokens, &error));
    EXPECT_EQ(error, "unterminated quote");
    // A line of blanks only is not an error and yields no tokens.
    ASSERT_TRUE(SplitLine("   ", tokens, nullptr));
    EXPECT_TRUE(tokens.empty());
}

TEST(Output, PlainAndJsonForms) {
    struct Case {
        Value value;
        const char* plain;
        const char* json;
    };
    // No value prints nothing in plain form but null in JSON, and NaN prints nan in plain form but
    // null in JSON. Strings are written raw in plain form, so a string ending in a line feed adds
    // an empty line.
    const Case cases[] = {
        {Value(), "", "null"},
        {Value::Bool(true), "True\n", "true"},
        {Value::Bool(false), "False\n", "false"},
        {Value::Double(90.0), "90\n", "90"},
        {Value::Double(0.025), "0.025\n", "0.025"},
        {Value::Int32(-5), "-5\n", "-5"},
        {Value::Int32(2), "2\n", "2"},
        {Value::String("Korvex \"Q\""), "Korvex \"Q\"\n", "\"Korvex \\\"Q\\\"\""},
        {Value::String("tab\there\n"), "tab\there\n\n", "\"tab\\there\\n\""},
        {Value::Array({Value::String("Filter 0"), Value::String("Filter 1")}),
         "Filter 0\nFilter 1\n", "[\"Filter 0\",\"Filter 1\"]"},
        {Value::Array({Value::Int32(0), Value::Int32(0)}), "0\n0\n", "[0,0]"},
        {Value::Array({}), "", "[]"},
        {Value::Double(kNaN), "nan\n", "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(PlainText(c.value), c.plain);
        EXPECT_EQ(JsonText(c.value), c.json);
    }
}

// The shortest text that reads back the same; of the plain and exponent forms the shorter,
// the plain one on a tie.
TEST(Output, NumbersInTheirShortestForm) {
    struct Case {
        double value;
        const char* text;
    };
    // The cases sit near the length tie (100000 against 120000, 0.0001 against 0.001) and at the
    // extremes: 5e-324 needs one digit and 1.7976931348623157e308 needs all 17 digits the loop
    // allows.
    const Case cases[] = {
        {90, "90"},
        {0.025, "0.025"},
        {100000, "1e+05"},
        {120000, "120000"},
        {1234567, "1234567"},
        {1e20, "1e+20"},
        {1e-5, "1e-05"},
        {0.0001, "1e-04"},
        {0.001, "0.001"},
        {0.00012, "0.00012"},
        {10000, "10000"},
        {-0.25, "-0.25"},
        {1.5e15, "1.5e+15"},
        {12345678.9, "12345678.9"},
        {0.1, "0.1"},
        {123.456, "123.456"},
        {2147483648.0, "2147483648"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {0, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NumberText(c.value), c.text);
    }
}

}  // namespace
}  // namespace korvex::call
