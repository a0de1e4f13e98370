#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Parvello Designer"));
    window.resize(590, 606);
    window.show();
    return app.exec();
}
