// Varnok: the program's only entry point.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Varnok");
    QApplication::setOrganizationName("Selnok");
    QMainWindow w;
    w.setWindowTitle("Varnok");
    w.resize(1024, 700);
    w.show();
    return app.exec();
}
