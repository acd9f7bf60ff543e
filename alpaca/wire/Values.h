// Parameter values as Alpaca clients send them: invariant-culture numbers, booleans in any
// letter case, and the bag of named parameters of one request.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace korvex::alpaca::wire {

std::optional<bool> ParseBool(std::string_view text);
std::optional<int32_t> ParseInt32(std::string_view text);
std::optional<uint32_t> ParseUInt32(std::string_view text);
// Finite numbers only: "nan" and "inf" are not values a client may send.
std::optional<double> ParseDouble(std::string_view text);

// The named parameters of one request. Query keys (GET) match in any letter case; form keys
// (PUT) only in the exact case of the API, any other casing being an unknown parameter.
class ParamBag {
  public:
    enum class Keys { AnyCase, ExactCase };
    explicit ParamBag(Keys keys) : keys_(keys) {}

    // A key given twice keeps its last value.
    void Add(const std::string& key, std::string value);
    // The value of `name` as the API spells it, nullptr when absent.
    const std::string* Find(std::string_view name) const;

  private:
    std::string Fold(std::string_view key) const;

    Keys keys_;
    std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace korvex::alpaca::wire
