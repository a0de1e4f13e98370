// The designer's life: showing and hiding, requests handed over by other starts of the program,
// and the ways it ends (the exit action, the close box without a notification area, the session).

#include "designer/designer_dialogs.h"
#include "designer/designer_tray.h"
#include "designer/designer_window.h"
#include "designer/presentation_files.h"
#include "designer/presentation_page.h"
#include "designer/slide_list_model.h"
#include "designer/unsaved_work.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QSessionManager>
#include <QTimer>

namespace parvello {

namespace {

// How often a handed-over presentation checks whether the designer is free to open it.
constexpr int HandOverRetry = 200;

} // namespace

bool DesignerWindow::hasUnsavedChanges() const {
    return m_model->isModified() && m_model->count() > 0;
}

bool DesignerWindow::confirmDiscard() {
    if (!hasUnsavedChanges())
        return true;
    switch (m_services.dialogs.askUnsaved(this)) {
    case UnsavedChoice::Save:
        return savePresentation();
    case UnsavedChoice::Discard:
        return true;
    case UnsavedChoice::Cancel:
        break;
    }
    return false;
}

void DesignerWindow::setVisible(bool visible) {
    // The stored placement and values come back every time the window appears; what changed
    // while it was shown is written as it goes.
    if (visible && !isVisible() && !m_exiting)
        m_storage.restore();
    else if (!visible && isVisible())
        (void)m_storage.storeChanged();
    QMainWindow::setVisible(visible);
}

void DesignerWindow::closeEvent(QCloseEvent* event) {
    if (m_exiting) {
        event->accept();
        return;
    }
    if (!m_services.trayAvailable && m_services.dialogs.askQuit(this) && prepareExit()) {
        event->accept();
        QCoreApplication::quit();
        return;
    }
    event->ignore();
    if (m_services.trayAvailable)
        hide();
}

void DesignerWindow::hideOrShow() {
    if (isVisible()) {
        close();
        return;
    }
    bringToFront();
}

void DesignerWindow::bringToFront() {
    if (m_exiting)
        return;
    show();
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

void DesignerWindow::exitProgram() {
    if (!prepareExit())
        return;
    close();
    QCoreApplication::quit();
}

bool DesignerWindow::prepareExit() {
    if (isBusy() || m_exiting || !confirmDiscard())
        return false;
    // Saved, or the user chose to lose the changes: nothing is left to keep.
    if (m_unsaved)
        m_unsaved->discard();
    finishRun();
    return true;
}

void DesignerWindow::finishRun() {
    m_exiting = true;
    if (m_finished)
        return;
    m_finished = true;
    m_tray->hide();
    const Status stored = m_storage.save();
    if (!stored)
        m_services.dialogs.error(this, QString::fromStdString(stored.error().message));
}

void DesignerWindow::endWithoutAsking() {
    if (m_unsaved)
        m_unsaved->update();
    finishRun();
}

void DesignerWindow::commitData(QSessionManager& manager) {
    if (hasUnsavedChanges() && manager.allowsInteraction()) {
        const bool goOn = confirmDiscard();
        manager.release();
        if (!goOn) {
            manager.cancel();
            return;
        }
        if (m_unsaved)
            m_unsaved->discard();
    } else if (m_unsaved) {
        // Nobody can be asked: the work stays in its copy for the next start.
        m_unsaved->update();
    }
    // The session ends: closing the window must now end the program instead of hiding it.
    finishRun();
}

void DesignerWindow::requestClipboardAdd() {
    Timer1->start();
}

void DesignerWindow::openPresentationFile(const QString& path) {
    bringToFront();
    openWhenFree(path);
}

void DesignerWindow::openWhenFree(const QString& path) {
    if (m_exiting)
        return;
    if (isBusy() || QApplication::activeModalWidget()) {
        QTimer::singleShot(HandOverRetry, this, [this, path] { openWhenFree(path); });
        return;
    }
    if (!confirmDiscard())
        return;
    const QString count = m_presentationPage->lcount->text();
    if (!m_files->openFile(path))
        m_presentationPage->lcount->setText(count);
}

} // namespace parvello
