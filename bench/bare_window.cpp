// The floor of the memory figure: a Qt Widgets window with one label and nothing else.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("Bare window"));
    window.show();
    return app.exec();
}
