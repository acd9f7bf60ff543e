/*
 * Keeps the log's content in a LogLines model and mirrors it onto one label per line: each public
 * setter forwards to the model and then calls Render, which rewrites every label's text, weight
 * and colours from the model line at the same index. The constructor creates all the labels before
 * its first Render, so Render always finds a label at each index.
 */
#include "relaybox/ui/frmLog.h"

#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "framework/ui/WindowLook.h"
#include "relaybox/ui/WindowsColour.h"

namespace korvex::relaybox::ui {

// Qt::Window makes this a top-level window even when a parent is given.
frmLog::frmLog(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmLog"));
    setWindowTitle(QStringLiteral("Log"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(1);
    layout->setContentsMargins(4, 4, 4, 4);
    for (int k = 0; k < kLogLines; ++k) {
        lblLog_[k] = new QLabel(this);
        // Tests and renders find the labels by these indexed object names.
        lblLog_[k]->setObjectName(QStringLiteral("lblLog(%1)").arg(k));
        lblLog_[k]->setMinimumWidth(420);
        lblLog_[k]->setAutoFillBackground(true);
        layout->addWidget(lblLog_[k]);
    }
    Render();
}

void frmLog::Clear() {
    lines_.Clear();
    Render();
}

void frmLog::AddLine(const QString& text) {
    lines_.AddLine(text);
    Render();
}

void frmLog::UpdateLine(const QString& text) {
    lines_.UpdateLine(text);
    Render();
}

void frmLog::AddToLine(const QString& text) {
    lines_.AddToLine(text);
    Render();
}

void frmLog::SetForeColor(int32_t colour) {
    lines_.SetForeColor(colour);
    Render();
}

void frmLog::SetBackColor(int32_t colour) {
    lines_.SetBackColor(colour);
    Render();
}

void frmLog::SetBold(bool bold) {
    lines_.SetBold(bold);
    Render();
}

void frmLog::closeEvent(QCloseEvent* event) {
    // Unloaded goes out after the base handling, so whoever owns the window learns of the close
    // only once it has happened.
    QWidget::closeEvent(event);
    emit Unloaded();
}

// Every label is redrawn on each change, so a model change that moves text between lines shows at
// once.
void frmLog::Render() {
    for (int k = 0; k < kLogLines; ++k) {
        const LogLine& line = lines_.Line(k);
        QLabel* label = lblLog_[k];
        // Plain text: a script's line is never read as markup.
        label->setTextFormat(Qt::PlainText);
        label->setText(line.text);
        // A fresh font each time keeps a bold line from leaving its weight on a later plain one.
        QFont font = korvex::ui::TahomaFont(8.25);
        font.setBold(line.bold);
        label->setFont(font);
        // Starting from the label's own palette keeps the roles not set here.
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, ToQColor(line.foreColour));
        palette.setColor(QPalette::Window, ToQColor(line.backColour));
        label->setPalette(palette);
    }
}

}  // namespace korvex::relaybox::ui
