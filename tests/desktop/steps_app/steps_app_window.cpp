// A window for the step recorder's desktop test: named buttons, a list, a text field and a
// password field, all described to the accessibility bus (run it with
// QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1). Started with a file name, it writes there, once shown,
// the centre of each control on the screen as "name X Y" lines: save, open, report, notes,
// search, password, empty (a spot of the window with no control). A second argument is the
// window's title (UTF-8) in place of "notes.txt - Steps Test".

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString centre(const QWidget* widget, QPoint inside) {
    const QPoint at = widget->mapToGlobal(inside);
    return QStringLiteral("%1 %2").arg(at.x()).arg(at.y());
}

QString centre(const QWidget* widget) {
    return centre(widget, widget->rect().center());
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(argc > 2 ? QString::fromUtf8(argv[2])
                                   : QStringLiteral("notes.txt - Steps Test"));
    auto* layout = new QVBoxLayout(&window);
    auto* buttons = new QHBoxLayout;
    auto* save = new QPushButton(QStringLiteral("Save"), &window);
    auto* open = new QPushButton(QStringLiteral("Open"), &window);
    buttons->addWidget(save);
    buttons->addWidget(open);
    buttons->addStretch();
    layout->addLayout(buttons);
    auto* files = new QListWidget(&window);
    files->setAccessibleName(QStringLiteral("Files"));
    files->addItems({QStringLiteral("report.pdf"), QStringLiteral("notes.txt")});
    files->setFixedHeight(120);
    layout->addWidget(files);
    auto* search = new QLineEdit(&window);
    search->setAccessibleName(QStringLiteral("Search"));
    layout->addWidget(search);
    auto* password = new QLineEdit(&window);
    password->setAccessibleName(QStringLiteral("Password"));
    password->setEchoMode(QLineEdit::Password);
    layout->addWidget(password);
    layout->addSpacing(60);
    window.resize(420, 380);
    window.show();
    if (argc > 1) {
        const QString path = QString::fromLocal8Bit(argv[1]);
        // Written once the window manager has placed the window.
        QTimer::singleShot(800, &window, [=, &window] {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                return;
            QTextStream out(&file);
            out << "save " << centre(save) << "\nopen " << centre(open) << "\nreport "
                << centre(files->viewport(), files->visualItemRect(files->item(0)).center())
                << "\nnotes "
                << centre(files->viewport(), files->visualItemRect(files->item(1)).center())
                << "\nsearch " << centre(search) << "\npassword " << centre(password) << "\nempty "
                << centre(&window, QPoint(window.width() / 2, window.height() - 25)) << "\n";
        });
    }
    return QApplication::exec();
}
