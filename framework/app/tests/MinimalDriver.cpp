/*
 * Implements a test driver on the framework's DriverHooks. Each hook first appends its name to
 * journal and then does its small part. LoadHandBox has to run first because it stores the context
 * pointer that later hooks dereference without a check. LoadSetupDialog has to run before a client
 * calls SetupDialog. position_ is the state the hooks share: LoadSettings reads it,
 * ConfigureController writes it to a linked controller, Poll updates it, the hand box shows it and
 * SaveOnShutdown stores it. The device-class lambdas capture the context by reference or the
 * driver by pointer, so both must outlive every object those lambdas serve.
 */
#include "framework/app/tests/MinimalDriver.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

#include "framework/app/DriverContext.h"
#include "framework/core/KorvexError.h"
#include "framework/core/VantaroUtils.h"
#include "framework/ui/SetupRunner.h"

namespace korvex::apptest {

namespace {

// Holds no state of its own: the member lambdas ignore the object they are handed and read the
// shared context instead.
class MinimalObject final : public com::DeviceObject {
  public:
    // A new object takes the process's current language, as every device object does.
    explicit MinimalObject(DriverContext& ctx) {
        // The language is set on the context's shared text table, so creating any object changes
        // it for the whole driver.
        ctx.texts.SetLanguage(ctx.language.CurrentLanguage());
    }
};

// Connected and the Position guard both read the link state through this helper, so at any moment
// they agree.
bool LinkUp(const DriverContext& ctx) { return ctx.LinkUp(); }

}  // namespace

// Built once on first call; the returned reference stays valid for the rest of the program.
const DriverConstants& MinimalConstants() {
    static const DriverConstants constants{
        port::Exp,
        kind::Rotator,
        {kMinimalProgId},
        kMinimalProgId,
        {{"Rotator", kMinimalProgId}},
        "Korvex Minimal Test (EXP port)",
        kMinimalRefusal,
        250,
        FirstWindowRule::A,
        "You need to install the ASCOM platform for this software to run",
        false,
        kLanguageEnglish,
        {ReportBody::PromptOnly, true, kMinimalSource}};
    return constants;
}

// Each entry is an id followed by its English and then its Spanish text. Ids 1 and 2 are the
// text::Title and text::PositionLabel constants.
const StringTable& MinimalTexts() {
    static const StringTable table{
        {text::Title, "EXP Korvex Minimal Test", "EXP Prueba mínima Korvex"},
        {text::PositionLabel, "Position:", "Posición:"},
        {124, "You need to install the ASCOM platform for this software to run",
         "Necesita instalar la plataforma ASCOM para que este programa funcione"},
        {125, "Please download it from the ASCOM web site and relaunch Korvex",
         "Descárguela del sitio web de ASCOM y vuelva a iniciar Korvex"},
        {126, "Attention!", "¡Atención!"},
        {127, "Sorry you have to be an administrator (and run",
         "Lo siento, tiene que ser administrador (y ejecutar"},
        {128, "this program with admin rights, if using Vista)",
         "este programa con derechos de administrador, si usa Vista)"},
        {129, "Please relaunch it with admin rights",
         "Vuelva a iniciarlo con derechos de administrador"},
        {231, "There are still ", "Todavía hay "},
        {232, " connections active, closing now", " conexiones activas, cerrar ahora"},
        {233, "can result in unpredictable behaviour, please confirm!",
         "puede dar resultados imprevisibles, ¡confírmelo por favor!"},
        {234, "Attention", "Atención"},
    };
    return table;
}

// Both labels are parented to the hand box, so Qt deletes them with it; the driver's unique_ptr
// owns the hand box itself.
MinimalHandBox::MinimalHandBox(DriverContext& ctx)
    : ctx_(ctx), caption_(new QLabel(this)), position_(new QLabel(this)) {
    setObjectName(QStringLiteral("frmHandBox"));
    position_->setObjectName(QStringLiteral("lblPos"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption_);
    layout->addWidget(position_);
    // Passing this as the context object drops the connection when the hand box is destroyed, so a
    // later language change never reaches a deleted widget.
    QObject::connect(&ctx_.language, &LanguageService::LanguageChanged, this,
                     [this] { ApplyTexts(); });
    // Sets the first caption, because no LanguageChanged signal has arrived yet.
    ApplyTexts();
}

void MinimalHandBox::ApplyTexts() {
    setWindowTitle(ctx_.state.InstancePrefix +
                   ctx_.texts.GetText(text::Title, QStringLiteral("EXP Korvex Minimal Test")));
    caption_->setText(ctx_.texts.GetText(text::PositionLabel, QStringLiteral("Position:")));
}

// Only the position label changes; the caption keeps its text.
void MinimalHandBox::ShowPosition(int32_t steps) { position_->setText(QString::number(steps)); }

void MinimalHandBox::showEvent(QShowEvent* event) {
    ++shows_;
    QWidget::showEvent(event);
}

MinimalDriver::MinimalDriver() = default;
MinimalDriver::~MinimalDriver() = default;

// A second call replaces the hand box and destroys the previous one, together with the widget that
// the earlier returned reference points to.
QWidget& MinimalDriver::LoadHandBox(DriverContext& ctx) {
    journal << QStringLiteral("LoadHandBox");
    ctx_ = &ctx;
    handBox_ = std::make_unique<MinimalHandBox>(ctx);
    return *handBox_;
}

void MinimalDriver::LoadSettings() {
    journal << QStringLiteral("LoadSettings");
    // Reads the same subkey and key that SaveOnShutdown writes, so the position carries over from
    // one run to the next.
    position_ = StrToLong(ctx_->settings.Read(kMinimalSubkey, QStringLiteral("Position")), 0);
    // Runs after the read, so a test hook sees the loaded position.
    if (onLoadSettings) onLoadSettings();
}

void MinimalDriver::ConfigureController() {
    journal << QStringLiteral("ConfigureController");
    // The driver owns the step count: the controller's counter takes it at every connection.
    if (LinkUp(*ctx_)) ctx_->link.StepperSetPos(ctx_->constants.port, position_);
}

// The class's create function makes a new MinimalObject on each call, all of them sharing one
// context.
std::vector<std::shared_ptr<const com::DeviceClass>> MinimalDriver::DeviceClasses() {
    journal << QStringLiteral("DeviceClasses");
    DriverContext& ctx = *ctx_;
    auto cls = std::make_shared<com::DeviceClass>();
    cls->progId = QString::fromLatin1(kMinimalProgId);
    cls->create = [&ctx] { return std::make_unique<MinimalObject>(ctx); };
    using com::ValueType;
    cls->members
        .Get(QStringLiteral("Connected"), ValueType::Bool,
             [&ctx](com::DeviceObject&, com::Args) { return QVariant(LinkUp(ctx)); })
        .Get(QStringLiteral("Position"), ValueType::Int32,
             [this](com::DeviceObject&, com::Args) -> QVariant {
                 // Unlike Connected, which simply reports false, Position throws NotConnected
                 // while the link is down.
                 if (!LinkUp(*ctx_)) {
                     throw KorvexError(err::NotConnected, QString::fromLatin1(kMinimalSource),
                                       QStringLiteral("The minimal device is not connected"));
                 }
                 // Returns the driver's copy rather than reading the controller; Poll keeps that
                 // copy current.
                 return position_;
             })
        .Get(
            QStringLiteral("Language"), ValueType::Int32,
            [&ctx](com::DeviceObject&, com::Args) { return QVariant(ctx.texts.CurrentLanguage()); })
        .Get(QStringLiteral("Title"), ValueType::String,
             [&ctx](com::DeviceObject&, com::Args) {
                 return QVariant(ctx.texts.GetText(text::Title, QString()));
             })
        .Get(QStringLiteral("StartedByUser"), ValueType::Bool,
             [&ctx](com::DeviceObject&, com::Args) { return QVariant(ctx.state.StartedByUser); })
        .Get(QStringLiteral("ClientCount"), ValueType::Int16,
             [&ctx](com::DeviceObject&, com::Args) { return QVariant(ctx.state.ClientCount); })
        .Call(QStringLiteral("Ping"), {}, ValueType::String,
              [](com::DeviceObject&, com::Args) { return QVariant(QStringLiteral("Pong")); })
        .Call(QStringLiteral("SetupDialog"), {}, ValueType::Empty,
              [this](com::DeviceObject&, com::Args) {
                  // Dereferences setup_ and handBox_, so LoadSetupDialog and LoadHandBox must both
                  // have run before a client calls this.
                  ui::RunSetupDialog(*handBox_, *setup_, ctx_->loop, ctx_->state.AlwaysOnTop, {},
                                     {});
                  // What the call still relies on once the dialog's loop has returned.
                  closingDownWhenSetupReturned = ctx_->state.ClosingDown;
                  journal << QStringLiteral("SetupDialog returned");
                  return QVariant();
              });
    return {cls};
}

void MinimalDriver::LoadSetupDialog() {
    journal << QStringLiteral("LoadSetupDialog");
    // Has no Qt parent; the unique_ptr is its only owner.
    setup_ = std::make_unique<QDialog>();
    setup_->setObjectName(QStringLiteral("frmSetup"));
}

void MinimalDriver::RefreshDisplay() {
    journal << QStringLiteral("RefreshDisplay");
    // Before LoadHandBox this only journals.
    if (handBox_) handBox_->ShowPosition(position_);
}

void MinimalDriver::CreateExtraWindows() { journal << QStringLiteral("CreateExtraWindows"); }

void MinimalDriver::AfterStart() { journal << QStringLiteral("AfterStart"); }

// Only journals: the minimal device has no motion to stop.
void MinimalDriver::HaltIfMoving() { journal << QStringLiteral("HaltIfMoving"); }

void MinimalDriver::UnloadWindows() { journal << QStringLiteral("UnloadWindows"); }

void MinimalDriver::SaveOnShutdown() {
    journal << QStringLiteral("SaveOnShutdown");
    if (onSaveOnShutdown) onSaveOnShutdown();
    // Stored as decimal text, which LoadSettings turns back into a number with StrToLong.
    ctx_->settings.Save(kMinimalSubkey, QStringLiteral("Position"), QString::number(position_));
}

void MinimalDriver::Poll() {
    int32_t steps = 0;
    // A zero return counts as a successful read. Example: position_ is 100 and the controller
    // reports 120, so position_ becomes 120 and the label shows "120". On the next tick it still
    // reads 120, so nothing is rewritten. A failed read leaves both unchanged.
    if (ctx_->link.StepperGetPos(ctx_->constants.port, &steps) == 0 && steps != position_) {
        position_ = steps;
        if (handBox_) handBox_->ShowPosition(position_);
    }
}

}  // namespace korvex::apptest
