#include "ui/window_storage.h"

#include "settings/typed_settings.h"

#include <QGuiApplication>
#include <QMargins>
#include <QRect>
#include <QScreen>
#include <QStringList>
#include <QWidget>
#include <algorithm>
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

// The usable area of the monitor that holds most of the rectangle; the primary monitor's when
// none holds any of it (a monitor that is gone).
QRect bestArea(const QRect& rect) {
    QRect best;
    long long bestShare = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        const QRect shared = area.intersected(rect);
        const long long share = shared.isEmpty() ? 0 : 1LL * shared.width() * shared.height();
        if (share > bestShare) {
            bestShare = share;
            best = area;
        }
    }
    if (best.isEmpty())
        if (const QScreen* primary = QGuiApplication::primaryScreen())
            best = primary->availableGeometry();
    return best;
}

// A placement from another monitor layout, or one half off the screen, is pulled inside the
// usable area and shrunk to it, frame and title bar included (as far as the window has shown
// them before), so that they can be reached. The window never gets less than it needs.
QRect clampedTo(const QRect& rect, const QRect& area, const QWidget& window) {
    if (area.isEmpty())
        return rect;
    const QRect inner = window.geometry();
    const QRect outer = window.frameGeometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    const QRect usable = area.marginsRemoved(frame);
    const QSize size = rect.size()
                           .boundedTo(usable.size())
                           .expandedTo(window.minimumSize())
                           .expandedTo(window.minimumSizeHint());
    QRect result(rect.topLeft(), size);
    result.moveLeft(
        std::max(usable.left(), std::min(result.left(), usable.right() - size.width() + 1)));
    result.moveTop(
        std::max(usable.top(), std::min(result.top(), usable.bottom() - size.height() + 1)));
    return result;
}

} // namespace

WindowStorage::WindowStorage(IniFile& file, std::string section, QWidget* window)
    : m_file(file), m_section(std::move(section)), m_window(window) {}

void WindowStorage::restore() {
    m_shown = true;
    // A failed write leaves the older value to come back, as a failure at exit would.
    (void)storeChanged();
    if (const auto rect = parseRect(m_file.readString(m_section, kPosition, "")))
        m_window->setGeometry(clampedTo(*rect, bestArea(*rect), *m_window));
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

void WindowStorage::changed(const std::string& key) {
    m_changed.insert(key);
}

Status WindowStorage::storeChanged() {
    Status status;
    for (const Value& value : m_values)
        if (status && m_changed.contains(value.key))
            status = writeInteger(m_file, m_section, value.key, value.get());
    m_changed.clear();
    return status;
}

} // namespace parvello
