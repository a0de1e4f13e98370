#include "ui/window_storage.h"

#include "settings/typed_settings.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QStringList>
#include <QWidget>
#include <optional>

namespace parvello {

namespace {

constexpr const char* kPosition = "NormPos";
constexpr const char* kMaximized = "Maximized";

// "left,top,right,bottom", the right and bottom edges inside the window.
std::string formatRect(const QRect& rect) {
    return QStringLiteral("%1,%2,%3,%4")
        .arg(rect.left())
        .arg(rect.top())
        .arg(rect.right())
        .arg(rect.bottom())
        .toStdString();
}

std::optional<QRect> parseRect(const std::string& text) {
    const QStringList parts = QString::fromStdString(text).split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    int edges[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        edges[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    const QRect rect(QPoint(edges[0], edges[1]), QPoint(edges[2], edges[3]));
    if (rect.width() < 1 || rect.height() < 1)
        return std::nullopt;
    return rect;
}

bool onSomeScreen(const QRect& rect) {
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(rect))
            return true;
    return false;
}

} // namespace

WindowStorage::WindowStorage(IniFile& file, std::string section, QWidget* window)
    : m_file(file), m_section(std::move(section)), m_window(window) {}

void WindowStorage::restore() {
    m_shown = true;
    if (const auto rect = parseRect(m_file.readString(m_section, kPosition, ""))) {
        // A placement from another monitor layout keeps its size but not a lost position.
        if (onSomeScreen(*rect))
            m_window->setGeometry(*rect);
        else
            m_window->resize(rect->size());
    }
    const bool maximized = readBool(m_file, m_section, kMaximized, false);
    m_window->setWindowState(maximized ? (m_window->windowState() | Qt::WindowMaximized)
                                       : (m_window->windowState() & ~Qt::WindowMaximized));
    for (const Value& value : m_values)
        value.set(readInteger(m_file, m_section, value.key, value.get()));
}

Status WindowStorage::save() {
    if (!m_shown)
        return {};
    const QRect normal =
        m_window->isMaximized() ? m_window->normalGeometry() : m_window->geometry();
    Status status = m_file.writeString(m_section, kPosition, formatRect(normal));
    if (status)
        status = writeBool(m_file, m_section, kMaximized, m_window->isMaximized());
    for (const Value& value : m_values) {
        if (!status)
            break;
        status = writeInteger(m_file, m_section, value.key, value.get());
    }
    return status;
}

Status WindowStorage::store(const std::string& key) {
    for (const Value& value : m_values)
        if (value.key == key)
            return writeInteger(m_file, m_section, value.key, value.get());
    return {};
}

} // namespace parvello
