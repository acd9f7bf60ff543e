// korvex-call PROGID get|let|call MEMBER [ARG...]
//   Creates one object of PROGID (the bus starts the program if needed), does one operation,
//   releases the object and prints the value: booleans True/False, numbers in plain text, text
//   as it is, arrays one element per line, nothing for no value.
// korvex-call PROGID
//   Reads operations from standard input, one per line ("get Position", "call MoveAbsolute 90",
//   "let Reverse True"), all on one object, and answers each line at once with
//   "ok <json>" or "error 0x........ source: description". Empty lines and lines starting
//   with # are skipped. Double quotes group words into one text argument.
// Arguments are typed from their text (True/False, integers, decimals, nan and inf, [a,b,...]
// arrays, else text); the server converts them to the member's parameter types.
// Exit status: 0 done; 1 the server raised an error (one-shot mode; on standard error as
// "0x80040402 source: description"); 2 anything else (usage, no such ProgID, bus failure).
// A plain libdbus client: no toolkit start-up between the command and its answer.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "tools/call/CallClient.h"
#include "tools/call/CallText.h"

using namespace korvex::call;

namespace {

constexpr int kOk = 0;
constexpr int kComError = 1;
constexpr int kOtherFailure = 2;
constexpr uint32_t kBadLine = 0x80070057;     // E_INVALIDARG
constexpr uint32_t kBusFailure = 0x80004005;  // E_FAIL

void Write(FILE* stream, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

bool IsKind(const std::string& kind) { return kind == "get" || kind == "let" || kind == "call"; }

int Usage() {
    Write(stderr,
          "usage: korvex-call PROGID get|let|call MEMBER [ARG...]\n"
          "       korvex-call PROGID   (operations from standard input)\n");
    return kOtherFailure;
}

std::string FailureText(const Failure& failure) {
    return failure.com ? DisplayText(*failure.com) : failure.message;
}

int OneShot(CallClient& client, const std::string& progId, const std::vector<std::string>& op) {
    const std::string kind = Lower(op[0]);
    if (!IsKind(kind) || op.size() < 2) return Usage();
    std::vector<Value> args;
    for (size_t i = 2; i < op.size(); ++i) args.push_back(TypedArgument(op[i]));

    Failure failure;
    if (!client.Create(progId, &failure)) {
        if (failure.com) {
            Write(stderr, DisplayText(*failure.com) + '\n');
            return kComError;
        }
        Write(stderr, "korvex-call: " + failure.message + '\n');
        return kOtherFailure;
    }
    Value result;
    int status = kOk;
    if (client.Invoke(kind, op[1], args, &result, &failure)) {
        Write(stdout, PlainText(result));
    } else if (failure.com) {
        Write(stderr, DisplayText(*failure.com) + '\n');
        status = kComError;
    } else {
        Write(stderr, "korvex-call: " + failure.message + '\n');
        status = kOtherFailure;
    }
    client.ReleaseUnanswered();
    return status;
}

std::string ErrorLine(uint32_t number, const std::string& source, const std::string& text) {
    return "error " + DisplayText(ServerError{number, source, text}) + '\n';
}

std::string Answer(CallClient& client, const std::string& line) {
    std::vector<Token> tokens;
    std::string error;
    const std::string source = "korvex-call";
    if (!SplitLine(line, tokens, &error)) return ErrorLine(kBadLine, source, error);
    const std::string kind = tokens.empty() ? std::string() : Lower(tokens[0].text);
    if (tokens.size() < 2 || tokens[0].quoted || !IsKind(kind)) {
        return ErrorLine(kBadLine, source, "expected get|let|call MEMBER [ARG...], got: " + line);
    }
    std::vector<Value> args;
    for (size_t i = 2; i < tokens.size(); ++i) {
        args.push_back(tokens[i].quoted ? Value::String(tokens[i].text)
                                        : TypedArgument(tokens[i].text));
    }
    Value result;
    Failure failure;
    if (client.Invoke(kind, tokens[1].text, args, &result, &failure)) {
        return "ok " + JsonText(result) + '\n';
    }
    if (failure.com) return "error " + DisplayText(*failure.com) + '\n';
    return ErrorLine(kBusFailure, source, failure.message);
}

std::string Trimmed(const std::string& raw) {
    const char* blanks = " \t\r\n\v\f";
    const size_t first = raw.find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    return raw.substr(first, raw.find_last_not_of(blanks) - first + 1);
}

int FromStandardInput(CallClient& client, const std::string& progId) {
    Failure failure;
    if (!client.Create(progId, &failure)) {
        Write(stderr, "korvex-call: " + FailureText(failure) + '\n');
        return failure.com ? kComError : kOtherFailure;
    }
    std::string raw;
    while (std::getline(std::cin, raw)) {
        const std::string line = Trimmed(raw);
        if (line.empty() || line[0] == '#') continue;
        Write(stdout, Answer(client, line));
    }
    if (!client.Release(&failure)) {
        Write(stderr, "korvex-call: release failed: " + FailureText(failure) + '\n');
        return kOtherFailure;
    }
    return kOk;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0].empty() || args[0][0] == '-') return Usage();
    CallClient client;
    if (args.size() == 1) return FromStandardInput(client, args[0]);
    return OneShot(client, args[0], std::vector<std::string>(args.begin() + 1, args.end()));
}
