/*
 * Parses parameter text the way Alpaca clients send it: booleans as "true" or "false" in any
 * letter case, and integers and finite doubles through std::from_chars, which uses no locale,
 * takes no leading spaces or '+', and here must consume the whole text. ParamBag stores each key
 * through Fold, which lowercases only in AnyCase mode, and Find folds the asked name the same way,
 * so lookups match insertion.
 */
#include "alpaca/wire/Values.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace korvex::alpaca::wire {
namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

template <typename T>
std::optional<T> ParseWhole(std::string_view text) {
    T value{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

}  // namespace

std::optional<bool> ParseBool(std::string_view text) {
    if (EqualsNoCase(text, "true")) return true;
    if (EqualsNoCase(text, "false")) return false;
    return std::nullopt;
}

std::optional<int32_t> ParseInt32(std::string_view text) { return ParseWhole<int32_t>(text); }

std::optional<uint32_t> ParseUInt32(std::string_view text) { return ParseWhole<uint32_t>(text); }

std::optional<double> ParseDouble(std::string_view text) {
    const std::optional<double> value = ParseWhole<double>(text);
    // from_chars accepts "nan" and "inf", so finiteness is checked separately.
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

std::string ParamBag::Fold(std::string_view key) const {
    std::string folded(key);
    if (keys_ == Keys::AnyCase) {
        for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return folded;
}

void ParamBag::Add(const std::string& key, std::string value) {
    // Assignment overwrites, so the last duplicate wins; in AnyCase mode "Id" and "ID" are one
    // key.
    values_[Fold(key)] = std::move(value);
}

const std::string* ParamBag::Find(std::string_view name) const {
    const auto it = values_.find(Fold(name));
    return it == values_.end() ? nullptr : &it->second;
}

}  // namespace korvex::alpaca::wire
