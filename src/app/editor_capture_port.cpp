/*
 * Serves captures when the editor runs without the designer. Window requests and finished pictures
 * go to the editor window, errors to its dialogs and notes to its status bar. Only the scroll
 * settings come from elsewhere, the stored designer settings.
 */
#include "app/editor_capture_port.h"

#include "editor/editor_dialogs.h"
#include "editor/editor_window.h"
#include "settings/designer_settings.h"

#include <QStatusBar>
#include <utility>

namespace parvello {

namespace {

// How long a note stays in the editor's status line.
constexpr int StatusMessageTime = 8000;

} // namespace

EditorCapturePort::EditorCapturePort(EditorWindow& editor, EditorDialogs& dialogs,
                                     const IniFile& settings)
    : m_editor(editor), m_dialogs(dialogs), m_settings(settings) {}

bool EditorCapturePort::isDesignerVisible() const {
    return m_editor.isVisible() && !m_editor.isMinimized();
}

void EditorCapturePort::minimizeApplication() {
    m_editor.showMinimized();
}

// Restoring comes first, since raising or activating does not bring back a minimized window.
void EditorCapturePort::restoreApplication() {
    m_editor.restoreIfMinimised();
    m_editor.raise();
    m_editor.activateWindow();
}

ScrollSettings EditorCapturePort::scrollSettings() const {
    // The designer's "Options" page keeps them; the editor reads what it last wrote.
    const DesignerSettings kept = DesignerSettings::load(m_settings);
    ScrollSettings settings;
    // Any stored value other than 1 means automatic, so an unknown number still gives a usable
    // mode.
    settings.mode = kept.scrollMode == 1 ? ScrollMode::Manual : ScrollMode::Automatic;
    settings.heightLimit = kept.scrollHeight;
    return settings;
}

// Both kinds of capture take this same route into the editor.
void EditorCapturePort::addSlideFromBitmap(Picture picture) {
    m_editor.takeCapture(std::move(picture));
}

void EditorCapturePort::addSlideFromView(Picture picture) {
    m_editor.takeCapture(std::move(picture));
}

void EditorCapturePort::showCaptureError(const std::string& message) {
    m_dialogs.error(&m_editor, QString::fromStdString(message));
}

void EditorCapturePort::showCaptureStatus(const std::string& message) {
    // The time is in milliseconds, so the note goes after eight seconds.
    m_editor.statusBar()->showMessage(QString::fromStdString(message), StatusMessageTime);
}

} // namespace parvello
