/*
 * Builds a fixed-size notice whose only input is a check box, and saves that choice when the
 * dialog is hidden. The settings are held by reference, so they must outlive the dialog. No result
 * has to be collected by the caller, because hideEvent() does the writing itself.
 */
#include "app/ui/startup_notice.h"

#include "settings/designer_settings.h"
#include "ui/icons.h"
#include "ui/plain_message.h"

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace parvello {

StartupNotice::StartupNotice(IniFile& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_settings(settings) {
    setObjectName(QStringLiteral("TOKBottomDlg"));
    setWindowTitle(tr("Parvello Start Up"));
    setWindowIcon(programIcon());
    auto* layout = new QVBoxLayout(this);

    auto* text = new QTextEdit(this);
    text->setObjectName(QStringLiteral("RichEdit1"));
    text->setReadOnly(true);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(15);
    font.setBold(true);
    text->setFont(font);
    text->setPlainText(lines().join(QLatin1Char('\n')));
    text->setAccessibleName(lines().join(QString()));
    text->setFrameShape(QFrame::NoFrame);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With both scroll bars off, text that outgrows this box is cut off, so a longer notice needs
    // a larger size here.
    text->setFixedSize(460, 100);
    // Keeps the keyboard focus away from the text, which is there only to be read.
    text->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(text);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("Image1"));
    icon->setPixmap(programIcon().pixmap(32, 32));
    icon->setAccessibleName(tr("Notification-area icon"));
    layout->addWidget(icon, 0, Qt::AlignHCenter);

    m_dontShowAgain = new QCheckBox(tr("Do not show this message again."), this);
    m_dontShowAgain->setObjectName(QStringLiteral("CheckBox1"));
    m_dontShowAgain->setAccessibleName(m_dontShowAgain->text());
    layout->addWidget(m_dontShowAgain);

    auto* ok = new QPushButton(tr("Ok"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setAccessibleName(tr("Ok"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignHCenter);

    layout->setSizeConstraint(QLayout::SetFixedSize);
    ok->setFocus();
}

QStringList StartupNotice::lines() {
    return {QStringLiteral("The Parvello has been started."),
            QStringLiteral("The program is running in the background on the "),
            QStringLiteral("taskbar. By clicking the following icon on the taskbar, "),
            QStringLiteral("Parvello can be called up.")};
}

// OK and Escape both end in a hide, so the choice is stored whichever way the user leaves. The box
// asks the opposite of the setting: ticked writes false, unticked writes true. A failed write is
// reported, but the dialog still closes.
void StartupNotice::hideEvent(QHideEvent* event) {
    const Status written = writeShowStartupNotice(m_settings, !m_dontShowAgain->isChecked());
    if (!written)
        plainMessage(this, QMessageBox::Critical, QStringLiteral("Parvello"),
                     QString::fromStdString(written.error().message));
    QDialog::hideEvent(event);
}

} // namespace parvello
