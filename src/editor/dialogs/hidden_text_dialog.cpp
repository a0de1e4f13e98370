/*
 * Builds a window with two buttons, a memo and a room label, and moves text between the memo and
 * the three callbacks in m_access. Each showing empties the memo and asks for the room again, so
 * text left from an earlier showing is gone. Reading turns hidden bytes into memo text; writing
 * turns the memo's text into bytes and hands them on without comparing their number with the room.
 */
#include "editor/dialogs/hidden_text_dialog.h"

#include "imaging/ops/hidden_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace parvello {

HiddenTextDialog::HiddenTextDialog(HiddenTextAccess access, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_access(std::move(access)) {
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(tr("Hidden text"));
    QFont font = this->font();
    font.setPixelSize(14);
    setFont(font);
    resize(433, 338);

    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("Panel1"));
    Button1 = new QPushButton(tr("Read"), top);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Push buttons in a QDialog are auto-default, so Return could press one; with this off on
    // both, Return neither replaces the memo nor changes the picture.
    Button1->setAutoDefault(false);
    Button2 = new QPushButton(tr("Write"), top);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->addWidget(Button1);
    topLayout->addWidget(Button2);
    topLayout->addStretch(1);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setAccessibleName(tr("Hidden text"));
    // Tab moves to the next control instead of typing a tab, so the keyboard alone can leave the
    // memo.
    Memo1->setTabChangesFocus(true);

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("Panel2"));
    auto* Label2 = new QLabel(tr("Hidden text space:"), bottom);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3 = new QLabel(QStringLiteral("--"), bottom);
    Label3->setObjectName(QStringLiteral("Label3"));
    // The room is the label's text, which screen readers read and follow; what it is goes into
    // the description.
    Label3->setAccessibleDescription(tr("Hidden text space"));
    auto* Label1 = new QLabel(
        tr("Note: if you save in Jpeg format or subsample colors hidden text will be lost."),
        bottom);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    auto* bottomLayout = new QVBoxLayout(bottom);
    auto* room = new QHBoxLayout;
    room->addWidget(Label2);
    room->addWidget(Label3);
    room->addStretch(1);
    bottomLayout->addLayout(room);
    bottomLayout->addWidget(Label1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(top);
    layout->addWidget(Memo1, 1);
    layout->addWidget(bottom);

    connect(Button1, &QPushButton::clicked, this, &HiddenTextDialog::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &HiddenTextDialog::Button2Click);
}

void HiddenTextDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

void HiddenTextDialog::FormActivate() {
    Memo1->clear();
    Label3->setText(QString::number(m_access.capacity()));
    Memo1->setFocus();
}

void HiddenTextDialog::Button1Click() {
    Memo1->clear();
    const std::string text = textFromHiddenBytes(m_access.read());
    // The length is passed along, so the conversion does not stop at a zero byte in the text.
    Memo1->setPlainText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void HiddenTextDialog::Button2Click() {
    // Bytes as the memo holds them: text typed here is stored as UTF-8 and read back alike.
    const QByteArray text = Memo1->toPlainText().toUtf8();
    // The view only borrows the array's bytes, so the array must outlive this call. Its size
    // counts bytes, not characters: a memo holding just "é" passes two.
    m_access.write(hiddenBytesFromText(std::string_view(text.constData(), text.size())));
}

} // namespace parvello
