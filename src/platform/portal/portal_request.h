#pragma once

// One call to an xdg-desktop-portal method that answers through a Request object: the method
// returns the object's path at once, and the outcome arrives later as its Response signal. The
// wait keeps the event loop turning, so windows repaint meanwhile, and gives up after a time.

#include "imaging/result.h"

#include <QDBusConnection>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <chrono>

namespace parvello::portal {

inline constexpr const char* PortalService = "org.freedesktop.portal.Desktop";
inline constexpr const char* PortalPath = "/org/freedesktop/portal/desktop";
inline constexpr const char* RequestInterface = "org.freedesktop.portal.Request";

// How long a portal gets to answer before the program stops waiting; a desktop that shows a
// dialog of its own answers only when the user has chosen.
inline constexpr std::chrono::milliseconds DefaultPortalTimeout{30000};

// The codes of the Response signal.
enum class ResponseCode : unsigned { Success = 0, Cancelled = 1, Other = 2 };

struct PortalResponse {
    ResponseCode code = ResponseCode::Other;
    QVariantMap results;
};

// What the user is told when a portal gives no picture or no keys; `what` names the service
// ("The screenshot", "Binding the hot keys").
std::string describeResponse(ResponseCode code, const std::string& what);

// The path a request with `token` gets from the portal for the connection's unique name.
QString requestPath(const QDBusConnection& bus, const QString& token);

// A fresh token for the "handle_token" option, unique within the program.
QString nextRequestToken();

// Calls `method` of `interface` on the portal with `arguments`, the last of which is the options
// map; a "handle_token" is added to it. Fails when the call is refused (the service is missing,
// the interface unknown) or no Response comes within `timeout`.
Result<PortalResponse> callWithResponse(QDBusConnection bus, const QString& interface,
                                        const QString& method, QVariantList arguments,
                                        std::chrono::milliseconds timeout);

// The "version" property of a portal interface; fails when the desktop does not offer it.
Result<unsigned> interfaceVersion(QDBusConnection bus, const QString& interface,
                                  std::chrono::milliseconds timeout);

} // namespace parvello::portal
