// Invoke arguments and results through libdbus messages, both ways: what a client appends is
// what the server reads, and what the server answers is what a client reads.
#include <dbus/dbus.h>
#include <gtest/gtest.h>

#include <QPoint>
#include <QStringList>

#include "framework/com/MessageValues.h"

namespace korvex::com {
namespace {

// Owns one DBusMessage and unrefs it on destruction. A method call gets a fixed destination, path,
// interface and the Invoke method; any other type comes from dbus_message_new.
struct Message {
    explicit Message(int type)
        : m(type == DBUS_MESSAGE_TYPE_METHOD_CALL
                ? dbus_message_new_method_call("a.b", "/obj/1", "org.korvex.Dispatch", "Invoke")
                : dbus_message_new(type)) {}
    ~Message() { dbus_message_unref(m); }
    DBusMessage* m;
};

TEST(MessageValues, InvokeArgumentsReachTheServerAsSent) {
    // Covers bool, int, double, string, a 64-bit integer, a mixed variant array and an empty
    // array; each must come back with its metatype unchanged.
    const QVariantList args = {true,
                               7,
                               -2.5,
                               QStringLiteral("Filter 1"),
                               QVariant::fromValue<qlonglong>(5000000000LL),
                               QVariantList{1, QStringLiteral("x"), false},
                               QVariantList{}};
    Message call(DBUS_MESSAGE_TYPE_METHOD_CALL);
    // Kind and member are written before the arguments and read back in that order.
    ASSERT_TRUE(AppendInvokeArgs(call.m, QStringLiteral("call"), QStringLiteral("Move"), args));
    QString kind, member;
    QVariantList read;
    ASSERT_TRUE(ReadInvokeArgs(call.m, kind, member, read));
    EXPECT_EQ(kind, QStringLiteral("call"));
    EXPECT_EQ(member, QStringLiteral("Move"));
    ASSERT_EQ(read.size(), args.size());
    for (qsizetype i = 0; i < args.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read[i].metaType(), args[i].metaType());
        EXPECT_EQ(read[i], args[i]);
    }
}

TEST(MessageValues, ArgumentWithoutABusFormIsRefused) {
    Message call(DBUS_MESSAGE_TYPE_METHOD_CALL);
    // QPoint has no bus form, so the whole append is refused.
    EXPECT_FALSE(AppendInvokeArgs(call.m, QStringLiteral("let"), QStringLiteral("X"),
                                  {1, QVariant::fromValue(QPoint(1, 2))}));
}

TEST(MessageValues, ResultsReachTheClientAsAnswered) {
    struct Case {
        QVariant answered;
        QVariant read;
    };
    // Scalars keep their type, but typed lists and string lists are read back as QVariantList of
    // their elements. An empty QList<double> reads back as a valid empty list, which differs from
    // the invalid QVariant of no value.
    const Case cases[] = {
        {QVariant(), QVariant()},  // no value: an empty array on the wire
        {true, true},
        {QVariant::fromValue<short>(-3), QVariant::fromValue<short>(-3)},
        {42, 42},
        {0.125, 0.125},
        {QStringLiteral("Dome"), QStringLiteral("Dome")},
        {QStringList{QStringLiteral("L"), QStringLiteral("R")},
         QVariantList{QStringLiteral("L"), QStringLiteral("R")}},
        {QVariant::fromValue(QList<int>{0, -5}), QVariantList{0, -5}},
        {QVariant::fromValue(QList<double>{}), QVariantList{}},
    };
    for (const Case& c : cases) {
        // typeName() is null for an invalid QVariant.
        SCOPED_TRACE(c.answered.typeName() ? c.answered.typeName() : "none");
        Message reply(DBUS_MESSAGE_TYPE_METHOD_RETURN);
        ASSERT_TRUE(AppendResult(reply.m, c.answered));
        const QVariant read = ReadInvokeResult(reply.m);
        EXPECT_EQ(read.metaType(), c.read.metaType());
        EXPECT_EQ(read, c.read);
    }
}

}  // namespace
}  // namespace korvex::com
