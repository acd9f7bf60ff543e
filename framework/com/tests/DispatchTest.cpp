/*
 * Exercises Invoke directly against the minimal test device from MinimalDriver, with no bus
 * involved. It covers case-insensitive lookup of member and kind, conversion of arguments to
 * declared parameter types, conversion of handler results to declared result types, and the
 * KorvexError number, source and text for each malformed request. The device's handlers read and
 * write the fixture's MinimalState, so tests check effects there. Failure turns an expected throw
 * into a returned error. MemberTable's registration rules are tested on their own.
 */
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "framework/com/ComError.h"
#include "framework/com/Dispatch.h"
#include "framework/com/tests/MinimalDriver.h"
#include "framework/core/KorvexError.h"

namespace korvex::com {
namespace {

using testing::MinimalState;

class DispatchTest : public ::testing::Test {
  protected:
    QVariant Run(const char* kind, const char* member, QVariantList args = {}) {
        return Invoke(*cls, *object, QString::fromLatin1(kind), QString::fromLatin1(member),
                      std::span<const QVariant>(args.data(), size_t(args.size())));
    }
    // Returns the caught error. When nothing is thrown it records a failure and returns an error
    // numbered 0, so the caller's number check fails as well.
    KorvexError Failure(const char* kind, const char* member, QVariantList args = {}) {
        try {
            Run(kind, member, std::move(args));
        } catch (const KorvexError& e) {
            return e;
        }
        ADD_FAILURE() << kind << " " << member << " did not fail";
        return KorvexError(0, {}, {});
    }

    MinimalState state;
    // The class's handlers are bound to the fixture's state, so the object created from it shares
    // that state.
    std::shared_ptr<DeviceClass> cls = testing::MakeMinimalDevice(state);
    std::unique_ptr<DeviceObject> object = cls->create();
};

TEST_F(DispatchTest, RunsGetLetAndCallWithConvertedArguments) {
    EXPECT_EQ(Run("get", "Description"), QStringLiteral("Korvex minimal test device"));
    EXPECT_FALSE(Run("call", "MoveAbsolute", {90}).isValid());  // no value; int became double
    // Read back as 90.0: the int argument was stored as a double.
    EXPECT_EQ(Run("get", "Position"), 90.0);
    EXPECT_EQ(Run("get", "Position").metaType(), QMetaType::fromType<double>());
    Run("let", "Reverse", {true});
    EXPECT_EQ(Run("get", "Reverse"), true);
    Run("let", "timer", {3, 1500});  // index first, value last
    EXPECT_EQ(Run("get", "timer", {3}), 1500);
    // Index 3 lands in timers[2]: the device's timer indexes start at 1.
    EXPECT_EQ(state.timers[2], 1500);
    EXPECT_EQ(Run("call", "Sum", {QVariantList{1, 2.5}}), 3.5);
    EXPECT_EQ(Run("get", "FocusOffsets").value<QList<int32_t>>(), (QList<int32_t>{0, 10, -5}));
    // The handler returned an int for an Int16 result: converted to the declared type.
    EXPECT_EQ(Run("get", "InterfaceVersion").metaType(), QMetaType::fromType<int16_t>());
}

TEST_F(DispatchTest, MatchesMemberAndKindCaseInsensitively) {
    // Set directly on the state to show that the get reads it from there.
    state.position = 12;
    EXPECT_EQ(Run("get", "position"), 12.0);
    EXPECT_EQ(Run("GET", "POSITION"), 12.0);
    // TIMER with index 1 reads timers[0], which is still 0.
    EXPECT_EQ(Run("Get", "TIMER", {1}), 0);
    Run("CALL", "moveabsolute", {5});
    EXPECT_EQ(state.position, 5.0);
}

TEST_F(DispatchTest, MalformedInvokeIsRefusedWithAClearErrorAndChangesNothing) {
    struct Case {
        const char* kind;
        const char* member;
        QVariantList args;
        uint32_t number;
        const char* text;
    };
    // Wrong-kind messages list the kinds the member does have. An unknown kind is InvalidArg, not
    // UnknownMember. A let counts its value among the arguments, so timer's let takes 2.
    // Conversion errors give the 1-based argument position and DescribeValue's rendering.
    const Case cases[] = {
        {"get",
         "Nope",
         {},
         dispatch_err::UnknownMember,
         "Nope is not a member of KorvexTest.Device"},
        {"let",
         "Description",
         {QStringLiteral("x")},
         dispatch_err::UnknownMember,
         "Description cannot be used with let (use get)"},
        {"get",
         "MoveAbsolute",
         {},
         dispatch_err::UnknownMember,
         "MoveAbsolute cannot be used with get (use call)"},
        {"call",
         "Reverse",
         {},
         dispatch_err::UnknownMember,
         "Reverse cannot be used with call (use get or let)"},
        {"put", "Position", {}, dispatch_err::InvalidArg, "Unknown operation \"put\""},
        {"call",
         "MoveAbsolute",
         {},
         dispatch_err::BadParamCount,
         "MoveAbsolute (call) takes 1 argument, 0 given"},
        {"call", "MoveAbsolute", {1, 2}, dispatch_err::BadParamCount, "takes 1 argument, 2 given"},
        {"let",
         "timer",
         {1},
         dispatch_err::BadParamCount,
         "timer (let) takes 2 arguments, 1 given"},
        {"get", "Position", {1}, dispatch_err::BadParamCount, "takes 0 arguments, 1 given"},
        {"call",
         "MoveAbsolute",
         {QStringLiteral("abc")},
         dispatch_err::TypeMismatch,
         "Argument 1 of MoveAbsolute: \"abc\" (string) cannot be converted to double"},
        {"let",
         "timer",
         {40000, 1},
         dispatch_err::Overflow,
         "Argument 1 of timer: 40000 (integer) is out of range for 16-bit integer"},
        {"let", "timer", {1, 2.5}, dispatch_err::TypeMismatch, "Argument 2 of timer"},
        {"let", "Reverse", {7}, dispatch_err::TypeMismatch, "cannot be converted to boolean"},
        {"call",
         "Sum",
         {QVariantList{1, QStringLiteral("x")}},
         dispatch_err::TypeMismatch,
         "cannot be converted to double array"},
        {"call",
         "Move",
         {std::numeric_limits<double>::quiet_NaN()},
         dispatch_err::TypeMismatch,
         "Argument 1 of Move: nan (not a finite number) cannot be converted to double"},
        {"call",
         "MoveAbsolute",
         {-std::numeric_limits<double>::infinity()},
         dispatch_err::TypeMismatch,
         "Argument 1 of MoveAbsolute: -inf (not a finite number) cannot be converted to double"},
        {"call",
         "Sum",
         {QVariantList{1, std::numeric_limits<double>::infinity()}},
         dispatch_err::TypeMismatch,
         "cannot be converted to double array"},
    };
    // Each failure's source is the class's progId. Only a characteristic part of each description
    // is matched.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.member);
        const KorvexError e = Failure(c.kind, c.member, c.args);
        EXPECT_EQ(e.Number(), c.number);
        EXPECT_EQ(e.Source(), QStringLiteral("KorvexTest.Device"));
        EXPECT_TRUE(e.Description().contains(QString::fromLatin1(c.text)))
            << e.Description().toStdString();
    }
    // Nothing changed after all the cases: no handler ran for any refused request, not even when
    // only the second argument was bad.
    EXPECT_EQ(state.position, 0.0);
    EXPECT_EQ(state.timers[0], 0);
    EXPECT_FALSE(state.reverse);
}

TEST_F(DispatchTest, HandlerErrorsReachTheCaller) {
    // The handler's own KorvexError arrives with its own source, not the progId.
    const KorvexError own = Failure("call", "Fail");
    EXPECT_EQ(own.Number(), 0x80040402u);
    EXPECT_EQ(own.Source(), QStringLiteral("Korvex Test Control"));
    EXPECT_EQ(own.Description(), QStringLiteral("The test device is not connected"));

    // Index 9 is past the device's timers; the handler's error number comes through as given.
    const KorvexError range = Failure("get", "timer", {9});
    EXPECT_EQ(range.Number(), 0x80040404u);

    // A failure that is not a KorvexError becomes Unexpected, described as the member name,
    // "failed: " and the failure's text.
    const KorvexError other = Failure("call", "Crash");
    EXPECT_EQ(other.Number(), dispatch_err::Unexpected);
    EXPECT_EQ(other.Description(), QStringLiteral("Crash failed: wiring fault"));
}

TEST(DispatchResult, AHandlerResultOfTheWrongTypeIsAnUnexpectedError) {
    DeviceClass cls;
    cls.progId = QStringLiteral("Test.Bad");
    // 70000 cannot be an Int16, and an invalid QVariant is no String; both must be reported as
    // Unexpected instead of being sent on.
    cls.members.Get("Value", ValueType::Int16, [](DeviceObject&, Args) { return QVariant(70000); });
    cls.members.Get("Name", ValueType::String, [](DeviceObject&, Args) { return QVariant(); });
    DeviceObject object;
    for (const char* member : {"Value", "Name"}) {
        try {
            // With no arguments, a span made from {} is empty.
            Invoke(cls, object, u"get", QString::fromLatin1(member), {});
            ADD_FAILURE() << member << " did not fail";
        } catch (const KorvexError& e) {
            EXPECT_EQ(e.Number(), dispatch_err::Unexpected);
            EXPECT_TRUE(e.Description().startsWith(QString::fromLatin1(member) + " returned"));
        }
    }
}

TEST(MemberTable, OneNameMayHaveEachKindOnceWhateverItsCase) {
    MemberTable table;
    auto nothing = [](DeviceObject&, Args) { return QVariant(); };
    table.Get("Reverse", ValueType::Bool, nothing);
    table.Let("Reverse", {ValueType::Bool}, nothing);
    // The name matches without regard to case, and Reverse already has a Let, so registration
    // throws.
    EXPECT_THROW(table.Let("REVERSE", {ValueType::Bool}, nothing), std::logic_error);
    // A let with no parameters is refused: it would have no value to take.
    EXPECT_THROW(table.Let("Empty", {}, nothing), std::logic_error);
    const MemberTable::Entry* entry = table.Find(u"reVERSE");
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(entry->Of(MemberKind::Get), nullptr);
    EXPECT_NE(entry->Of(MemberKind::Let), nullptr);
    EXPECT_EQ(entry->Of(MemberKind::Call), nullptr);
    // A prefix of a name does not match.
    EXPECT_EQ(table.Find(u"Revers"), nullptr);
}

}  // namespace
}  // namespace korvex::com
