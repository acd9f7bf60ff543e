// Layout checks for window tests: what a person would see as clipped or crowded in a window built
// with fixed geometry. Only named controls count; the parts Qt builds inside a control have no
// name (or a "qt_" one).
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

namespace korvex::testing {

// The text as drawn: "&&" is one ampersand, a single '&' only marks the mnemonic.
inline QString DrawnText(const QString& text) {
    QString drawn;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
        drawn += text[i];
    }
    return drawn;
}

// Why the text of `control` does not fit it, empty when it does. A label's one line must fit
// its width, a wrapped label's lines its height; the text of a check box or an option button
// must fit beside the indicator, a push button's inside its frame, a group box's title across
// the box.
inline QString TextFault(const QWidget& control) {
    const auto fault = [&control](const QString& text, int needed, int room) {
        return needed <= room ? QString()
                              : QStringLiteral("%1: \"%2\" needs %3 px, has %4")
                                    .arg(control.objectName(), text)
                                    .arg(needed)
                                    .arg(room);
    };
    if (const auto* label = qobject_cast<const QLabel*>(&control)) {
        const QString text = label->text();
        if (text.isEmpty()) return {};
        const QRect room = label->contentsRect();
        if (label->wordWrap()) {
            return fault(text, label->heightForWidth(label->width()), room.height());
        }
        return fault(text, label->fontMetrics().horizontalAdvance(DrawnText(text)), room.width());
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(&control)) {
        const QString text = DrawnText(button->text());
        if (text.isEmpty()) return {};
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        QStyle::SubElement contents = QStyle::SE_PushButtonContents;
        if (qobject_cast<const QCheckBox*>(button)) contents = QStyle::SE_CheckBoxContents;
        if (qobject_cast<const QRadioButton*>(button)) contents = QStyle::SE_RadioButtonContents;
        const QRect room = button->style()->subElementRect(contents, &option, button);
        return fault(text, button->fontMetrics().horizontalAdvance(text), room.width());
    }
    if (const auto* box = qobject_cast<const QGroupBox*>(&control)) {
        const QString title = DrawnText(box->title());
        return fault(title, box->fontMetrics().horizontalAdvance(title), box->width());
    }
    return {};
}

// The named controls that `container` shows directly.
inline QList<QWidget*> NamedControls(const QWidget& container) {
    QList<QWidget*> controls;
    for (QWidget* child : container.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QString name = child->objectName();
        if (child->isWindow() || child->isHidden() || name.isEmpty() ||
            name.startsWith(QLatin1String("qt_"))) {
            continue;
        }
        controls << child;
    }
    return controls;
}

// Every layout fault of `window`, one line each: two controls of one container that overlap, a
// control that reaches a group box's title or crosses its frame, a text that does not fit.
inline QStringList LayoutFaults(const QWidget& window) {
    QStringList faults;
    QList<const QWidget*> containers{&window};
    while (!containers.isEmpty()) {
        const QWidget* container = containers.takeFirst();
        const QList<QWidget*> controls = NamedControls(*container);
        const auto* group = qobject_cast<const QGroupBox*>(container);
        for (qsizetype i = 0; i < controls.size(); ++i) {
            const QWidget* control = controls[i];
            const QRect place = control->geometry();
            for (qsizetype j = i + 1; j < controls.size(); ++j) {
                if (place.intersects(controls[j]->geometry())) {
                    faults << QStringLiteral("%1 overlaps %2")
                                  .arg(control->objectName(), controls[j]->objectName());
                }
            }
            // A group box keeps its title and frame out of its contents rectangle.
            if (group && !group->contentsRect().contains(place)) {
                faults << QStringLiteral("%1 crosses the frame of %2")
                              .arg(control->objectName(), group->objectName());
            }
            if (const QString fault = TextFault(*control); !fault.isEmpty()) faults << fault;
            containers << control;
        }
    }
    return faults;
}

}  // namespace korvex::testing
