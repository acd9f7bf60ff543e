/*
 * Builds the profile editor: a list of profile names with a name box and add and delete buttons
 * above the points of the selected profile with four point buttons. Every button forwards to
 * ctx_.profiles. Any change the profiles report comes back through their change callback to
 * ShowLists, which rebuilds both lists from Names, Entries and Selected. The showing_ flag keeps
 * that rebuild from being read back as a user's choice. Both ways out, CloseEditor and reject,
 * call profiles' Close before the window goes.
 */
#include "focuser/ui/frmTempCompProfile.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "focuser/texts/FocuserTexts.h"
#include "focuser/ui/Controls.h"
#include "focuser/ui/dlgAskString.h"
#include "framework/ui/TopmostAndUrl.h"
#include "framework/ui/WindowLook.h"
#include "framework/ui/WindowTexts.h"

namespace korvex::focuser::ui {
// The window flags give it only a title bar and a close box.
frmTempCompProfile::frmTempCompProfile(FocuserUiContext& ctx, dlgAskString& prompt, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ctx_(ctx),
      prompt_(prompt) {
    // The tests find this window and its controls by these object names, and the PNG renders are
    // named after the window's.
    setObjectName(QStringLiteral("frmTempCompProfile"));
    korvex::ui::ApplyWindowLook(*this);
    perfiles_ = Named<QLabel>(this, "Perfiles");
    listProfiles_ = Named<QListWidget>(this, "ListProfiles");
    listProfiles_->setMinimumSize(260, 110);
    textInputNewProfile_ = Named<QLineEdit>(this, "TextInputNewProfile");
    cmdAddProfile_ = Button(this, "cmdAddProfile");
    cmdRmvProfile_ = Button(this, "cmdRmvProfile");
    label1_ = Named<QLabel>(this, "Label1");
    listEntries_ = Named<QListWidget>(this, "ListEntries");
    listEntries_->setMinimumSize(360, 160);
    cmdAddPoint_ = Button(this, "cmdAddPoint");
    cmdAddNamedPoint_ = Button(this, "cmdAddNamedPoint");
    cmdRmvPoint_ = Button(this, "cmdRmvPoint");
    cmdGotoPoint_ = Button(this, "cmdGotoPoint");

    auto* profileButtons = new QVBoxLayout;
    profileButtons->addWidget(textInputNewProfile_);
    profileButtons->addWidget(cmdAddProfile_);
    profileButtons->addWidget(cmdRmvProfile_);
    profileButtons->addStretch();
    auto* profilesRow = new QHBoxLayout;
    profilesRow->addWidget(listProfiles_, 1);
    profilesRow->addLayout(profileButtons);
    auto* pointButtons = new QGridLayout;
    pointButtons->addWidget(cmdAddPoint_, 0, 0);
    pointButtons->addWidget(cmdAddNamedPoint_, 0, 1);
    pointButtons->addWidget(cmdRmvPoint_, 1, 0);
    pointButtons->addWidget(cmdGotoPoint_, 1, 1);
    auto* all = new QVBoxLayout(this);
    all->addWidget(perfiles_);
    all->addLayout(profilesRow);
    all->addWidget(label1_);
    all->addWidget(listEntries_, 1);
    all->addLayout(pointButtons);

    // clear, addItems and setCurrentRow inside ShowLists all fire this signal, so showing_ drops
    // those. Row -1, from an emptied list, and the row already selected are dropped too, so only a
    // real change calls Select.
    connect(listProfiles_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (showing_ || row < 0 || row == ctx_.profiles.Selected()) return;
        ctx_.profiles.Select(row);
    });
    connect(cmdAddProfile_, &QPushButton::clicked, this, [this] {
        // The trimmed text is written back before it is read, so a name of spaces only arrives
        // empty. The test shows AddProfile then asks for a name.
        textInputNewProfile_->setText(textInputNewProfile_->text().trimmed());
        ctx_.profiles.AddProfile(textInputNewProfile_->text());
        // Cleared whether or not AddProfile took the name.
        textInputNewProfile_->clear();
    });
    connect(cmdRmvProfile_, &QPushButton::clicked, this, [this] { ctx_.profiles.DeleteProfile(); });
    connect(cmdAddPoint_, &QPushButton::clicked, this, [this] { ctx_.profiles.AddCurrentPoint(); });
    connect(cmdAddNamedPoint_, &QPushButton::clicked, this, &frmTempCompProfile::AddNamedPoint);
    // currentRow is -1 when no point is selected, and it is passed on unchecked, as it is for
    // GotoPoint.
    connect(cmdRmvPoint_, &QPushButton::clicked, this,
            [this] { ctx_.profiles.RemovePoint(listEntries_->currentRow()); });
    connect(cmdGotoPoint_, &QPushButton::clicked, this,
            [this] { ctx_.profiles.GotoPoint(listEntries_->currentRow()); });
    // From here on, every change the profiles report redraws both lists.
    ctx_.profiles.SetOnChanged([this] { ShowLists(); });
    // ApplyTexts is the relabelling this window hands to BindTexts.
    korvex::ui::BindTexts(*this, ctx_.language, ctx_.texts, [this] { ApplyTexts(); });
    // Fills the lists once, before any change is reported.
    ShowLists();
}

void frmTempCompProfile::ApplyTexts() {
    const MlStringModule& t = ctx_.texts;
    // Each GetText carries an English fallback for a missing text.
    setWindowTitle(t.GetText(txt::ProfilesCaption, QStringLiteral("Profiles")));
    perfiles_->setText(t.GetText(txt::Profiles, QStringLiteral("Profiles")));
    cmdAddProfile_->setText(t.GetText(txt::AddProfile, QStringLiteral("Add")));
    cmdRmvProfile_->setText(t.GetText(txt::DeleteProfile, QStringLiteral("Delete")));
    label1_->setText(
        t.GetText(txt::PairsLabel,
                  QStringLiteral("Pairs of the selected profile ( temp / focus position )")));
    cmdAddPoint_->setText(t.GetText(txt::AddPoint, QStringLiteral("Add current point")));
    cmdAddNamedPoint_->setText(t.GetText(txt::AddNamedPoint, QStringLiteral("Add named point")));
    cmdRmvPoint_->setText(t.GetText(txt::DeletePoint, QStringLiteral("Delete selected point")));
    cmdGotoPoint_->setText(t.GetText(txt::GotoPoint, QStringLiteral("Goto selected point")));
}

void frmTempCompProfile::ShowLists() {
    // Raised for the whole rebuild, so the selection signals it causes never reach Select.
    showing_ = true;
    listProfiles_->clear();
    listProfiles_->addItems(ctx_.profiles.Names());
    // The profiles' own index is put back on the list after the refill. A value of -1 leaves no
    // row selected.
    listProfiles_->setCurrentRow(ctx_.profiles.Selected());
    listEntries_->clear();
    listEntries_->addItems(ctx_.profiles.Entries());
    showing_ = false;
}

void frmTempCompProfile::AddNamedPoint() {
    // When the profiles refuse a named point, no name is asked for.
    if (!ctx_.profiles.CanAddNamedPoint()) return;
    prompt_.initDialog(
        ctx_.texts.GetText(txt::UserInput, QStringLiteral("User input required")),
        ctx_.texts.GetText(txt::NamePoint, QStringLiteral("Please give a name to the new point")),
        QString());
    korvex::ui::SetAlwaysOnTop(prompt_, true);
    prompt_.exec();
    // A cancelled prompt adds nothing.
    if (prompt_.result()) ctx_.profiles.AddNamedPoint(prompt_.userText());
}

void frmTempCompProfile::CloseEditor() {
    // Close runs before hide, so the profiles are closed even though the window object stays alive
    // for reuse.
    ctx_.profiles.Close();
    hide();
}

// The close box and Escape.
void frmTempCompProfile::reject() {
    // Escape and the close box take this path, so they close the profiles just as CloseEditor
    // does.
    ctx_.profiles.Close();
    QDialog::reject();
}

}  // namespace korvex::focuser::ui
