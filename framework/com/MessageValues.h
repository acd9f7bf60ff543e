// The Invoke arguments and results in libdbus messages, in the same Qt forms as WireValue.h
// gives them for QtDBus messages.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

struct DBusMessage;

namespace korvex::com {

// Reads the (s kind, s member, av args) of an Invoke call; the args decoded as DecodeWire
// decodes QtDBus values. False when the message has another signature.
bool ReadInvokeArgs(DBusMessage* call, QString& kind, QString& member, QList<QVariant>& args);

// Appends the `v` of an Invoke reply for a typed result (QVariant() for no value: an empty
// `av`). False for a value of no wire type.
bool AppendResult(DBusMessage* reply, const QVariant& typedResult);

// Client side. Appends (s kind, s member, av args) to an Invoke call; false when an argument
// has no wire type.
bool AppendInvokeArgs(DBusMessage* call, const QString& kind, const QString& member,
                      const QList<QVariant>& args);

// The value of an Invoke reply in the forms ReadInvokeArgs gives (QVariant() for no value).
QVariant ReadInvokeResult(DBusMessage* reply);

}  // namespace korvex::com
