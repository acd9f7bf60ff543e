// The floors of the driver's figures: a Qt Widgets window with one label and nothing else.
//   korvex-bare-window              memory floor
//   korvex-bare-window --tick MS    idle floor: a timer firing every MS with nothing to do
//   korvex-bare-window --ready      spawn floor: writes "ready" once the event loop runs with
//                                   the window shown
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("Bare window"));
    window.show();
    QTimer tick;
    const QStringList args = QCoreApplication::arguments();
    const qsizetype tickAt = args.indexOf(QStringLiteral("--tick"));
    if (tickAt > 0 && tickAt + 1 < args.size()) {
        QObject::connect(&tick, &QTimer::timeout, [] {});
        tick.start(args[tickAt + 1].toInt());
    }
    if (args.contains(QStringLiteral("--ready"))) {
        QTimer::singleShot(0, [] { [[maybe_unused]] const ssize_t n = write(1, "ready\n", 6); });
    }
    return app.exec();
}
