/*
 * Runs one dispatched call on a server object. It resolves the kind text and member name against
 * the class's member table, checks the argument count and coerces each wire argument to its
 * declared parameter type. It then calls the handler and coerces the handler's result to the
 * declared result type. Each fault becomes a KorvexError with a dispatch_err number and the
 * class's ProgID as source. The checks run in that order, so an unknown kind is reported before an
 * unknown member, and a wrong count before any argument's type.
 */
#include "framework/com/Dispatch.h"

#include <QStringList>
#include <QVarLengthArray>
#include <exception>

#include "framework/com/Coercion.h"
#include "framework/com/ComError.h"
#include "framework/core/KorvexError.h"

namespace korvex::com {
namespace {

// Case-insensitive, so "GET", "Let" and "call" all match. Any other text, including empty text,
// returns false and leaves kind untouched.
bool ParseKind(QStringView text, MemberKind& kind) {
    if (text.compare(QLatin1StringView("get"), Qt::CaseInsensitive) == 0) {
        kind = MemberKind::Get;
    } else if (text.compare(QLatin1StringView("let"), Qt::CaseInsensitive) == 0) {
        kind = MemberKind::Let;
    } else if (text.compare(QLatin1StringView("call"), Qt::CaseInsensitive) == 0) {
        kind = MemberKind::Call;
    } else {
        return false;
    }
    return true;
}

// Lists the kinds the entry does have, in get, let, call order. E.g. an entry with get and call,
// used with let, gives "… cannot be used with let (use get or call)". The name shown comes from
// the first kind present.
[[noreturn]] void WrongKind(const DeviceClass& cls, const MemberTable::Entry& entry,
                            MemberKind kind) {
    QStringList supported;
    for (const MemberKind k : {MemberKind::Get, MemberKind::Let, MemberKind::Call}) {
        if (entry.Of(k) != nullptr) supported << KindName(k);
    }
    const Member* any = entry.Of(MemberKind::Get)   ? entry.Of(MemberKind::Get)
                        : entry.Of(MemberKind::Let) ? entry.Of(MemberKind::Let)
                                                    : entry.Of(MemberKind::Call);
    throw KorvexError(dispatch_err::UnknownMember, cls.progId,
                      QStringLiteral("%1 cannot be used with %2 (use %3)")
                          .arg(any->name, KindName(kind), supported.join(QLatin1String(" or "))));
}

// Singular only for exactly one, so 0 gives "0 arguments".
QString CountText(qsizetype n) {
    return n == 1 ? QStringLiteral("1 argument") : QStringLiteral("%1 arguments").arg(n);
}

}  // namespace

QVariant Invoke(const DeviceClass& cls, DeviceObject& object, QStringView kindText,
                QStringView memberName, std::span<const QVariant> wireArgs) {
    MemberKind kind;
    if (!ParseKind(kindText, kind)) {
        throw KorvexError(
            dispatch_err::InvalidArg, cls.progId,
            QStringLiteral("Unknown operation \"%1\": use get, let or call").arg(kindText));
    }
    const MemberTable::Entry* entry = cls.members.Find(memberName);
    if (entry == nullptr) {
        throw KorvexError(dispatch_err::UnknownMember, cls.progId,
                          QStringLiteral("%1 is not a member of %2").arg(memberName, cls.progId));
    }
    const Member* member = entry->Of(kind);
    if (member == nullptr) WrongKind(cls, *entry, kind);

    // There are no optional arguments: the count must match exactly, both too few and too many
    // fail.
    const qsizetype expected = static_cast<qsizetype>(member->params.size());
    if (static_cast<qsizetype>(wireArgs.size()) != expected) {
        throw KorvexError(dispatch_err::BadParamCount, cls.progId,
                          QStringLiteral("%1 (%2) takes %3, %4 given")
                              .arg(member->name, KindName(kind), CountText(expected))
                              .arg(wireArgs.size()));
    }

    // Up to four converted arguments are held inline; more spill to the heap.
    QVarLengthArray<QVariant, 4> args(expected);
    for (qsizetype i = 0; i < expected; ++i) {
        const ValueType type = member->params[size_t(i)];
        // Stops at the first argument that fails. The message numbers arguments from 1 and
        // describes the value as received, not as converted.
        switch (Coerce(wireArgs[size_t(i)], type, args[i])) {
            case CoerceStatus::Ok:
                break;
            case CoerceStatus::Mismatch:
                throw KorvexError(
                    dispatch_err::TypeMismatch, cls.progId,
                    QStringLiteral("Argument %1 of %2: %3 cannot be converted to %4")
                        .arg(i + 1)
                        .arg(member->name, DescribeValue(wireArgs[size_t(i)]), TypeName(type)));
            case CoerceStatus::Overflow:
                throw KorvexError(
                    dispatch_err::Overflow, cls.progId,
                    QStringLiteral("Argument %1 of %2: %3 is out of range for %4")
                        .arg(i + 1)
                        .arg(member->name, DescribeValue(wireArgs[size_t(i)]), TypeName(type)));
        }
    }

    QVariant raw;
    try {
        // Args views the converted values in place, and args lives until the handler returns.
        raw = member->handler(object, Args(args.data(), size_t(args.size())));
    } catch (const KorvexError&) {
        throw;
    } catch (const std::exception& e) {
        throw KorvexError(
            dispatch_err::Unexpected, cls.progId,
            QStringLiteral("%1 failed: %2").arg(member->name, QString::fromUtf8(e.what())));
    } catch (...) {
        throw KorvexError(dispatch_err::Unexpected, cls.progId,
                          QStringLiteral("%1 failed with an unknown exception").arg(member->name));
    }

    // A member declared without a result returns no value, whatever the handler produced, and
    // nothing is coerced.
    if (member->result == ValueType::Empty) return QVariant();
    QVariant result;
    // A result that does not convert is the handler's fault, so both Mismatch and Overflow are
    // reported as Unexpected rather than as a type error.
    if (CoerceResult(raw, member->result, result) != CoerceStatus::Ok) {
        throw KorvexError(dispatch_err::Unexpected, cls.progId,
                          QStringLiteral("%1 returned %2 instead of a %3")
                              .arg(member->name, DescribeValue(raw), TypeName(member->result)));
    }
    return result;
}

}  // namespace korvex::com
