// A window for the scrolling capture's desktop test: a fixed header, a list of rows that scrolls
// under it and a fixed footer. Every row is one colour of its own (rowColour), so a stitched
// picture can be checked row by row. Started with a file name, it writes there where its parts
// lie on the screen once it is shown: "header X Y W H", "list X Y W H", "footer X Y W H".

#include "scroll_list_rows.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

namespace {

class Rows final : public QWidget {
public:
    explicit Rows(QWidget* parent) : QWidget(parent) {
        setFixedSize(parvello::test::ScrollListWidth,
                     parvello::test::ScrollListRows * parvello::test::ScrollListRowHeight);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        const int first = event->rect().top() / parvello::test::ScrollListRowHeight;
        const int last = event->rect().bottom() / parvello::test::ScrollListRowHeight;
        for (int row = first; row <= last && row < parvello::test::ScrollListRows; ++row) {
            const parvello::test::ListColour c = parvello::test::rowColour(row);
            painter.fillRect(0, row * parvello::test::ScrollListRowHeight, width(),
                             parvello::test::ScrollListRowHeight, QColor(c.r, c.g, c.b));
        }
    }
};

QLabel* band(const char* name, parvello::test::ListColour colour, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFixedHeight(parvello::test::ScrollListBandHeight);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, QColor(colour.r, colour.g, colour.b));
    label->setPalette(palette);
    return label;
}

QString where(const QWidget* widget) {
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    return QStringLiteral("%1 %2 %3 %4")
        .arg(origin.x())
        .arg(origin.y())
        .arg(widget->width())
        .arg(widget->height());
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Scroll test list"));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QLabel* header = band("header", parvello::test::ScrollListHeader, &window);
    auto* list = new QScrollArea(&window);
    list->setFrameShape(QFrame::NoFrame);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list->setWidget(new Rows(list));
    list->setFixedHeight(parvello::test::ScrollListViewHeight);
    QLabel* footer = band("footer", parvello::test::ScrollListFooter, &window);
    layout->addWidget(header);
    layout->addWidget(list);
    layout->addWidget(footer);
    window.show();
    if (argc > 1) {
        const QString path = QString::fromLocal8Bit(argv[1]);
        // Written once the window manager has placed the window.
        QTimer::singleShot(500, &window, [=] {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                return;
            QTextStream out(&file);
            out << "header " << where(header) << "\nlist " << where(list->viewport()) << "\nfooter "
                << where(footer) << "\n";
        });
    }
    return QApplication::exec();
}
