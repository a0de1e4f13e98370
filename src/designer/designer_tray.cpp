/*
 * Builds the notification-area icon with its menu and passes each choice on as a signal, except
 * for ViewEditCurrent1, whose action the window connects to itself. The icon's hint has two
 * writers, showCountdown and showRecording, and m_recording settles which one wins: while steps
 * are recorded, countdown calls change nothing. The constructor sets the first captions and hint
 * through these same methods. The caption of the first entry is worked out afresh from the
 * callback whenever the menu is about to show.
 */
#include "designer/designer_tray.h"

#include "ui/icons.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>

namespace parvello {

DesignerTray::DesignerTray(std::function<bool()> designerVisible, QObject* parent)
    : QObject(parent), RxTrayIcon1(new QSystemTrayIcon(programIcon(), this)), puptray(new QMenu),
      m_designerVisible(std::move(designerVisible)) {
    RxTrayIcon1->setObjectName(QStringLiteral("RxTrayIcon1"));
    showCountdown(0);
    puptray->setObjectName(QStringLiteral("puptray"));

    Hide1 = puptray->addAction(tr("&Hide"));
    Hide1->setObjectName(QStringLiteral("Hide1"));
    ViewEditCurrent1 = puptray->addAction(tr("&View/Edit Current"));
    ViewEditCurrent1->setObjectName(QStringLiteral("ViewEditCurrent1"));

    Captuteimage1 = puptray->addMenu(tr("&Capture image"));
    Captuteimage1->setObjectName(QStringLiteral("Captuteimage1"));
    const struct {
        QString caption;
        CaptureKind kind;
        bool shown;
    } entries[] = {
        {tr("&Area"), CaptureKind::Area, true},
        {tr("&Fixed Area (Previous Selected Area)"), CaptureKind::FixedArea, true},
        {tr("&Object"), CaptureKind::Object, true},
        {tr("&Desktop  (PrintScreen)"), CaptureKind::Desktop, true},
        {tr("Active &Window  (Alt + PrintScreen)"), CaptureKind::ActiveWindow, false},
        {tr("&Scrolling capture  (Shift + PrintScreen)"), CaptureKind::Scrolling, true},
    };
    for (const auto& entry : entries) {
        QAction* action = Captuteimage1->addAction(entry.caption);
        // A hidden entry is still connected and still joins captureEntries, so code that switches
        // that list on or off covers it too.
        action->setVisible(entry.shown);
        // The lambda runs long after this loop, so it holds its own copy of the kind; a reference
        // to the entry would point into a local array that is gone by then.
        const CaptureKind kind = entry.kind;
        connect(action, &QAction::triggered, this, [this, kind] { emit captureRequested(kind); });
        captureEntries.append(action);
    }

    // The caption starts empty because showRecording(false, 0) below takes an empty text as a
    // change and fills it in.
    RecordSteps1 = puptray->addAction(QString());
    RecordSteps1->setObjectName(QStringLiteral("RecordSteps1"));
    connect(RecordSteps1, &QAction::triggered, this, &DesignerTray::stepsRequested);

    Paste1 = puptray->addAction(tr("&Paste"));
    Paste1->setObjectName(QStringLiteral("Paste1"));
    Acquire1 = puptray->addAction(tr("&Acquire"));
    Acquire1->setObjectName(QStringLiteral("Acquire1"));
    puptray->addSeparator();
    Exit1 = puptray->addAction(tr("E&xit "));
    Exit1->setObjectName(QStringLiteral("Exit1"));
    Exit1->setToolTip(tr("Exit Parvello "));
    Exit1->setStatusTip(tr("Exit Parvello "));

    connect(Hide1, &QAction::triggered, this, &DesignerTray::hideOrShowRequested);
    connect(Paste1, &QAction::triggered, this, &DesignerTray::pasteRequested);
    connect(Acquire1, &QAction::triggered, this, &DesignerTray::acquireRequested);
    connect(Exit1, &QAction::triggered, this, &DesignerTray::exitRequested);
    connect(puptray, &QMenu::aboutToShow, this, &DesignerTray::refreshMenu);
    connect(RxTrayIcon1, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::DoubleClick)
                    emit hideOrShowRequested();
            });
    RxTrayIcon1->setContextMenu(puptray);
    showRecording(false, 0);
    refreshMenu();
}

DesignerTray::~DesignerTray() {
    // A context menu has no parent, so the icon does not own it.
    RxTrayIcon1->setContextMenu(nullptr);
    delete puptray;
}

void DesignerTray::show() {
    RxTrayIcon1->show();
}

void DesignerTray::hide() {
    RxTrayIcon1->hide();
}

bool DesignerTray::isShown() const {
    return RxTrayIcon1->isVisible();
}

void DesignerTray::showCountdown(int secondsLeft) {
    if (m_recording)
        return;
    RxTrayIcon1->setToolTip(secondsLeft > 0 ? tr("Parvello: capture in %1 s").arg(secondsLeft)
                                            : QStringLiteral("Parvello "));
}

void DesignerTray::showRecording(bool recording, int steps) {
    // The hint follows the step count on every call while recording, but the caption and the icon
    // are redone only on a change. The calls (true, 0), (true, 1) and (true, 2) set three hints
    // and draw the dot once.
    const bool changed = recording != m_recording || RecordSteps1->text().isEmpty();
    m_recording = recording;
    if (recording)
        RxTrayIcon1->setToolTip(tr("Parvello: recording steps (%n step(s))", nullptr, steps));
    if (!changed)
        return;
    RecordSteps1->setText(recording ? tr("Stop &Recording Steps  (Ctrl + PrintScreen)")
                                    : tr("&Record Steps  (Ctrl + PrintScreen)"));
    if (!recording) {
        RxTrayIcon1->setIcon(programIcon());
        // This gets past the guard in showCountdown because m_recording is already false here, so
        // the usual hint replaces the recording one.
        showCountdown(0);
        return;
    }
    QPixmap icon = programIcon().pixmap(32, 32);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(QColor(220, 0, 0));
    // The dot spans 15 to 31 both ways, and its pen of width 2 reaches one further, to 14 and 32,
    // so it just fits the lower right corner of a 32 by 32 picture.
    painter.drawEllipse(QRectF(15, 15, 16, 16));
    painter.end();
    RxTrayIcon1->setIcon(QIcon(icon));
}

void DesignerTray::refreshMenu() {
    Hide1->setText(m_designerVisible() ? tr("&Hide") : tr("&Show"));
}

} // namespace parvello
