// Small builders shared by the focuser windows: every control carries its name as objectName.
#pragma once

#include <QPushButton>
#include <QString>
#include <QWidget>

namespace korvex::focuser::ui {

template <class W>
W* Named(QWidget* parent, const char* name) {
    auto* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A button that never takes Enter for itself.
inline QPushButton* Button(QWidget* parent, const char* name) {
    auto* button = Named<QPushButton>(parent, name);
    button->setAutoDefault(false);
    return button;
}

}  // namespace korvex::focuser::ui
