// korvex-reg: the settings store from the command line.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "korvex/paths.h"
#include "korvex/store.h"
#include "reg_text.h"

namespace store = korvex::store;

namespace {

// Exit statuses.
constexpr int kDone = 0;
constexpr int kFailed = 1;  // missing value, store failure, unreadable input
constexpr int kUsage = 2;

// Printed unchanged by --help. The argument counts it describes match the bounds in kCommands, so
// a change to either should be made in both.
constexpr const char* kHelp = R"(Usage: korvex-reg COMMAND [ARGUMENTS]

The current user's settings store of the Korvex drivers.

Commands:
  list                     the keys, one per line
  list KEY                 the values of KEY, as "name"="value"
  get KEY NAME             the value NAME of KEY, followed by a line break
  set KEY NAME VALUE       stores VALUE (creates the key when needed)
  delete KEY NAME          removes one value
  delete KEY               removes every value of KEY (not of longer keys under it)
  export [FILE]            the whole store as text, to FILE or standard output
  import [FILE]            adds the values of an export text, from FILE or standard input;
                           all of them or, on any error, none
  check                    SQLite's integrity check of the store file, and whether it can
                           be written
  --help                   this text

A key is the full path text, for example
  korvex-reg get 'Software\Vantaro\Korvex\KorvexRotator.Rotator' AlwaysOnTop
Keys and names are compared exactly (case-sensitive).

The store is $KORVEX_HOME/registry.sqlite3 when KORVEX_HOME is set, otherwise
$XDG_CONFIG_HOME/vantaro/registry.sqlite3 (default ~/.config/vantaro/registry.sqlite3).

Exit status: 0 done, 1 failed (missing value, store unusable, bad input), 2 wrong usage.
)";

// Writes the message with the program-name prefix to standard error. It returns the exit status,
// so callers can write `return Fail(...)`.
int Fail(const std::string& message) {
    std::cerr << "korvex-reg: " << message << "\n";
    return kFailed;
}

// Same as Fail, but it adds a pointer to --help and returns exit status 2.
int Usage(const std::string& message) {
    std::cerr << "korvex-reg: " << message << "\nTry 'korvex-reg --help'.\n";
    return kUsage;
}

// A store failure, or `missing` when the store answered but had nothing.
int Missing(const std::string& missing) {
    // A non-empty store error takes precedence over the caller's text. For example, Get on an
    // absent value with no store error reports "no value ...", while a locked store reports its
    // own message.
    std::string error = store::LastError();
    return Fail(error.empty() ? missing : "settings store: " + error);
}

int List(const std::vector<std::string>& args) {
    if (args.empty()) {
        // An empty list can mean an empty store or a failure, so the error text decides. An empty
        // store prints nothing and exits 0.
        auto keys = store::ListKeys();
        if (!store::LastError().empty()) return Missing("");
        for (const auto& key : keys) std::cout << key << "\n";
        return kDone;
    }
    // An empty result goes to Missing, which shows the store error if there is one and otherwise
    // "no key KEY".
    auto values = store::ListValues(args[0]);
    if (values.empty()) return Missing("no key " + args[0]);
    std::vector<store::Entry> entries;
    // Every entry carries the same key, so ExportText emits a single key section that the next
    // step can slice.
    for (auto& [name, value] : values) entries.push_back({args[0], name, value});
    // The value lines of the export form, without its header and key line.
    std::string text = korvex::reg::ExportText(std::move(entries));
    // The +2 skips the bracket and line break, so output begins at the first value line.
    std::cout << text.substr(text.find("]\n") + 2);
    return kDone;
}

int Get(const std::vector<std::string>& args) {
    // An empty result covers both an absent value and a store failure. Missing tells the two
    // apart.
    auto value = store::Get(args[0], args[1]);
    if (!value) return Missing("no value \"" + args[1] + "\" under " + args[0]);
    std::cout << *value << "\n";
    return kDone;
}

int Set(const std::vector<std::string>& args) {
    if (!store::Set(args[0], args[1], args[2])) return Missing("cannot store the value");
    return kDone;
}

int Delete(const std::vector<std::string>& args) {
    // Two arguments remove one value. One argument removes every value of the key.
    if (args.size() == 2) {
        if (!store::Delete(args[0], args[1]))
            return Missing("no value \"" + args[1] + "\" under " + args[0]);
        return kDone;
    }
    // The result is negative on store failure, zero when the key had no values, and otherwise the
    // number removed. For example, a key holding 3 values gives 3 and exits 0.
    int removed = store::DeleteKey(args[0]);
    if (removed < 0) return Missing("");
    if (removed == 0) return Fail("no key " + args[0]);
    return kDone;
}

int Export(const std::vector<std::string>& args) {
    auto entries = store::ListAll();
    if (!entries) return Missing("cannot read the store");
    std::string text = korvex::reg::ExportText(std::move(*entries));
    // No argument, or "-", means standard output. The flush comes before the stream test so that
    // write errors are caught.
    if (args.empty() || args[0] == "-") {
        std::cout << text;
        std::cout.flush();
        return std::cout ? kDone : Fail("cannot write to standard output");
    }
    // Binary mode writes the text byte for byte, without newline translation. Testing the stream
    // after close() also catches failures that happen when close() flushes.
    std::ofstream out(args[0], std::ios::binary);
    out << text;
    out.close();
    return out ? kDone : Fail("cannot write " + args[0] + ": " + std::strerror(errno));
}

int Import(const std::vector<std::string>& args) {
    std::string text;
    if (args.empty() || args[0] == "-") {
        // Reads all of standard input, up to end of file, before parsing.
        text.assign(std::istreambuf_iterator<char>(std::cin), {});
    } else {
        std::ifstream in(args[0], std::ios::binary);
        if (!in) return Fail("cannot read " + args[0] + ": " + std::strerror(errno));
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<store::Entry> entries;
    std::string error;
    // The whole text is parsed before the store is touched, so a syntax error leaves the store
    // unchanged.
    if (!korvex::reg::ParseText(text, &entries, &error))
        return Fail("import: " + error + " (nothing imported)");
    if (!store::SetMany(entries))
        return Fail("settings store: " + store::LastError() + " (nothing imported)");
    return kDone;
}

// The file's integrity, then whether it can be written (a write rolled back at once).
int Check(const std::vector<std::string>&) {
    // Any result other than "ok" fails. A store error is preferred; otherwise the check's own
    // report is shown after the file path.
    std::string result = store::IntegrityCheck();
    if (result != "ok") {
        std::string error = store::LastError();
        if (error.empty()) error = korvex::paths::RegistryFile() + ": integrity check: " + result;
        return Fail("settings store: " + error);
    }
    // The write test runs only once the integrity check has passed.
    if (!store::CheckWritable()) return Fail("settings store: " + store::LastError());
    std::cout << "ok\n";
    return kDone;
}

// One entry in the dispatch table. minArgs and maxArgs are inclusive bounds on the arguments after
// the command word.
struct Command {
    const char* name;
    size_t minArgs;
    size_t maxArgs;
    int (*run)(const std::vector<std::string>&);
};

// The run functions index args without checking its size and rely on these bounds. For example,
// Get reads args[1] only because its bounds are 2 and 2.
constexpr Command kCommands[] = {
    {"list", 0, 1, List},     {"get", 2, 2, Get},       {"set", 3, 3, Set},
    {"delete", 1, 2, Delete}, {"export", 0, 1, Export}, {"import", 0, 1, Import},
    {"check", 0, 0, Check},
};

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    // Every failure is shown once below, with the store's own words.
    store::EchoFailuresToStandardError(false);
    if (argc < 2) return Usage("no command");
    const std::string verb = argv[1];
    if (verb == "--help" || verb == "-h" || verb == "help") {
        std::cout << kHelp;
        return kDone;
    }
    // Holds only the arguments after the command word, without the program name.
    std::vector<std::string> args(argv + 2, argv + argc);
    for (const auto& command : kCommands) {
        if (verb != command.name) continue;
        // Arity is checked before run, so no command function ever sees too few or too many
        // arguments.
        if (args.size() < command.minArgs || args.size() > command.maxArgs)
            return Usage("wrong number of arguments for " + verb);
        return command.run(args);
    }
    return Usage("unknown command " + verb);
}
