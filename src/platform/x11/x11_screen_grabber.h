#pragma once

// Reads the X screen through an own connection: shared memory where the server offers it, the
// plain image request otherwise. The server never puts the pointer into a screen image.

#include "platform/screen_grabber.h"
#include "platform/x11/pixel_layout.h"
#include "platform/x11/shm_segment.h"
#include "platform/x11/xcb_connection.h"

#include <memory>
#include <string>

namespace parvello::x11 {

class X11ScreenGrabber final : public ScreenGrabber {
public:
    enum class Transfer { SharedMemory, Plain };

    // Connects to `display` ($DISPLAY when empty). `preferred` is a wish: without shared memory
    // on the server the plain request is used.
    static Result<std::unique_ptr<X11ScreenGrabber>>
    open(const std::string& display = {}, Transfer preferred = Transfer::SharedMemory);
    ~X11ScreenGrabber() override;

    // What the grabs use now; shared memory falls back to plain when the server refuses it.
    Transfer transfer() const {
        return m_segmentRefused || !m_shmOffered ? Transfer::Plain : Transfer::SharedMemory;
    }

    Result<ScreenArea> virtualScreen() override;
    Status grabArea(const ScreenArea& area, Picture& into) override;
    Result<std::optional<ScreenArea>> activeWindowArea() override;
    Result<ScreenPoint> pointerPosition() override;
    Result<std::optional<ScreenArea>> windowAt(ScreenPoint point) override;

private:
    X11ScreenGrabber(std::unique_ptr<XcbConnection> connection, const PixelLayout& layout,
                     bool shmOffered);
    Status grabShared(const ScreenArea& area, Picture& into);
    Status grabPlain(const ScreenArea& area, Picture& into);

    std::unique_ptr<XcbConnection> m_connection;
    PixelLayout m_layout;
    bool m_shmOffered;
    bool m_segmentRefused = false;
    std::unique_ptr<ShmSegment> m_segment;
};

} // namespace parvello::x11
