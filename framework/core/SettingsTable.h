// A driver's settings table: one row per stored value (name, state field, conversion, default),
// read and written in the table's order. Rows can be read only while a condition holds, carry
// an index (stem + "0" .. stem + "7"), live in a subkey of their own, take an upgrade from an
// older value when missing, and end with a rule applied after every read.
//
//   SettingsTable<FocuserState> table;
//   table.Long("MaxStep", &FocuserState::maxStep, 50000)
//        .Short("ButtonStepInc", &FocuserState::buttonStep, 26)
//        .CReal("TCPendiente", &FocuserState::slope, 0).When(&FocuserState::compensating);
//   table.Read(settings, "TCP:Default", state);
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include "framework/core/DriverSettings.h"

namespace korvex {

// How a stored text becomes a value and back.
enum class SettingKind {
    Long,   // 32-bit integer (StrToLong), decimal text
    Short,  // read as a 32-bit integer, then narrowed to 16 bits (out of range: the default)
    Flag,   // 32-bit integer read, written "1" when non-zero, else "0"
    Bool,   // StrToBool, written "1"/"0"
    Real,   // StrToDouble ("," or "." separator, no sign), written by SettingText
    CReal,  // a "C" locale number (sign, fraction, exponent), written by DefaultText
    Text,   // as read (trimmed), written as is
};

using SettingValue = std::variant<int32_t, int16_t, bool, double, QString>;

// Converts a stored text (already trimmed; empty when missing) by `kind`; `fallback` when it is
// blank or does not convert.
SettingValue ReadSettingValue(SettingKind kind, const QString& text, const SettingValue& fallback);
// The stored text of a value.
QString SettingValueText(SettingKind kind, const SettingValue& value);

template <class S>
class SettingsTable {
  public:
    using Condition = std::function<bool(const S&)>;
    // The text an upgrade supplies for a missing or blank value, read through the same
    // conversion; nothing leaves the default.
    using Upgrade = std::function<std::optional<QString>(const DriverSettings&, const QString&)>;

    struct Row {
        QString name;  // value name, or the stem of an indexed row
        SettingKind kind = SettingKind::Long;
        int count = 0;  // 0: one value; n: values stem + "0" .. stem + (n-1)
        std::optional<QString> subkey;
        std::function<SettingValue(const S&, int)> get;
        std::function<void(S&, int, const SettingValue&)> set;
        std::function<SettingValue(int)> fallback;
        QString missingText;  // read in place of a missing value (Real: "40" reads as 40)
        Condition when;
        Upgrade upgrade;
        std::function<void(S&, int)> after;

        QString NameAt(int index) const { return count > 0 ? name + QString::number(index) : name; }
    };

    // Plain rows on a field of the state.
    SettingsTable& Long(QString name, int32_t S::*field, int32_t def) {
        return Add(std::move(name), SettingKind::Long, field, def);
    }
    SettingsTable& Short(QString name, int16_t S::*field, int16_t def) {
        return Add(std::move(name), SettingKind::Short, field, def);
    }
    SettingsTable& Flag(QString name, int32_t S::*field, int32_t def) {
        return Add(std::move(name), SettingKind::Flag, field, def);
    }
    SettingsTable& Bool(QString name, bool S::*field, bool def) {
        return Add(std::move(name), SettingKind::Bool, field, def);
    }
    // `damaged`: the value of a text that does not convert; `missingText`: what a missing value
    // reads as (empty: the same as damaged).
    SettingsTable& Real(QString name, double S::*field, double damaged, QString missingText = {}) {
        Add(std::move(name), SettingKind::Real, field, damaged);
        rows_.back().missingText = std::move(missingText);
        return *this;
    }
    SettingsTable& CReal(QString name, double S::*field, double def) {
        return Add(std::move(name), SettingKind::CReal, field, def);
    }
    SettingsTable& Text(QString name, QString S::*field, QString def) {
        return Add(std::move(name), SettingKind::Text, field, std::move(def));
    }

    // An indexed row: `count` values stem + index, each on the field `ref` gives for the index,
    // with the default `def` gives for it.
    template <class T>
    SettingsTable& Indexed(QString stem, SettingKind kind, int count,
                           std::function<T&(S&, int)> ref, std::function<T(int)> def) {
        Row row;
        row.name = std::move(stem);
        row.kind = kind;
        row.count = count;
        row.get = [ref](const S& s, int i) -> SettingValue {
            return ref(const_cast<S&>(s), i);  // read only
        };
        row.set = [ref](S& s, int i, const SettingValue& v) { ref(s, i) = std::get<T>(v); };
        row.fallback = [def](int i) -> SettingValue { return def(i); };
        rows_.push_back(std::move(row));
        return *this;
    }

    // Modifiers of the last row added.
    SettingsTable& When(Condition condition) {
        rows_.back().when = std::move(condition);
        return *this;
    }
    SettingsTable& When(bool S::*flag) {
        return When([flag](const S& s) { return s.*flag; });
    }
    SettingsTable& InSubkey(QString subkey) {
        rows_.back().subkey = std::move(subkey);
        return *this;
    }
    SettingsTable& UpgradeFrom(Upgrade upgrade) {
        rows_.back().upgrade = std::move(upgrade);
        return *this;
    }
    SettingsTable& After(std::function<void(S&, int)> rule) {
        rows_.back().after = std::move(rule);
        return *this;
    }

    // Writes in this order of value names (stems for indexed rows) instead of the table's:
    // tables whose write order differs from their read order.
    SettingsTable& WriteOrder(QStringList names) {
        writeOrder_ = std::move(names);
        return *this;
    }

    const std::vector<Row>& Rows() const { return rows_; }

    // Every row, in table order, from `subkey` (rows with a subkey of their own use it). A row
    // whose condition fails keeps its field.
    void Read(const DriverSettings& settings, const QString& subkey, S& state) const {
        for (const Row& row : rows_) ReadRow(settings, subkey, row, state);
    }

    // Every row whose condition holds, in write order.
    void Write(const DriverSettings& settings, const QString& subkey, const S& state) const {
        if (writeOrder_.isEmpty()) {
            for (const Row& row : rows_) WriteRow(settings, subkey, row, state);
            return;
        }
        for (const QString& name : writeOrder_) {
            if (const Row* row = Find(name)) WriteRow(settings, subkey, *row, state);
        }
    }

    // One row by its name (stem); false when the table has none.
    bool WriteOne(const DriverSettings& settings, const QString& subkey, const QString& name,
                  const S& state) const {
        const Row* row = Find(name);
        if (row) WriteRow(settings, subkey, *row, state);
        return row != nullptr;
    }
    bool ReadOne(const DriverSettings& settings, const QString& subkey, const QString& name,
                 S& state) const {
        const Row* row = Find(name);
        if (row) ReadRow(settings, subkey, *row, state);
        return row != nullptr;
    }

  private:
    template <class T, class D>
    SettingsTable& Add(QString name, SettingKind kind, T S::*field, D def) {
        Row row;
        row.name = std::move(name);
        row.kind = kind;
        row.get = [field](const S& s, int) -> SettingValue { return s.*field; };
        row.set = [field](S& s, int, const SettingValue& v) { s.*field = std::get<T>(v); };
        const T fallback = static_cast<T>(def);
        row.fallback = [fallback](int) -> SettingValue { return fallback; };
        rows_.push_back(std::move(row));
        return *this;
    }

    const Row* Find(const QString& name) const {
        for (const Row& row : rows_) {
            if (row.name == name) return &row;
        }
        return nullptr;
    }

    static int Count(const Row& row) { return row.count > 0 ? row.count : 1; }

    void ReadRow(const DriverSettings& settings, const QString& subkey, const Row& row,
                 S& state) const {
        if (row.when && !row.when(state)) return;
        const QString& where = row.subkey ? *row.subkey : subkey;
        for (int i = 0; i < Count(row); ++i) {
            QString text = settings.Read(where, row.NameAt(i));
            if (text.isEmpty() && row.upgrade)
                text = row.upgrade(settings, where).value_or(QString());
            if (text.isEmpty()) text = row.missingText;
            row.set(state, i, ReadSettingValue(row.kind, text, row.fallback(i)));
            if (row.after) row.after(state, i);
        }
    }

    void WriteRow(const DriverSettings& settings, const QString& subkey, const Row& row,
                  const S& state) const {
        if (row.when && !row.when(state)) return;
        const QString& where = row.subkey ? *row.subkey : subkey;
        for (int i = 0; i < Count(row); ++i) {
            settings.Save(where, row.NameAt(i), SettingValueText(row.kind, row.get(state, i)));
        }
    }

    std::vector<Row> rows_;
    QStringList writeOrder_;
};

}  // namespace korvex
