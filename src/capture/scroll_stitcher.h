#pragma once

// Joins the grabs of a scrolling area into one tall picture as they come: each grab adds the
// rows that scrolled into view, a fixed band at the top is kept once at the top and one at the
// bottom once at the bottom. Only the rows of the picture so far and the last grab are held; the
// picture's buffer is set aside for the height limit at the start, so it never moves or is copied
// while it grows, and the system gives it memory only as rows arrive.

#include "capture/scroll_match.h"
#include "imaging/picture.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace parvello {

class ScrollStitcher {
public:
    enum class Step {
        Added,        // new rows joined the picture
        Unmoved,      // the content did not move
        ScrolledBack, // the content moved back up; the grab is passed over
        NoMatch,      // no scroll distance explains the grab; nothing was joined
        LimitReached, // the picture reached the height limit; later grabs add nothing
    };

    explicit ScrollStitcher(int heightLimit);

    // Takes the next grab of the area; every grab must have the first one's size.
    Step add(const Picture& grab, bool allowBackwards = false);

    // The height of the picture as it would be finished now.
    int height() const;
    int grabWidth() const { return m_last.width(); }
    bool empty() const { return m_last.isNull(); }
    // The grab joined last (the first grab before anything moved).
    const Picture& lastGrab() const { return m_last; }
    // The last step's scroll distance, once the content has moved.
    std::optional<int> lastShift() const { return m_lastShift; }

    // The stitched picture; the stitcher is empty afterwards.
    Picture finish();

private:
    void append(const Picture& source, int from, int to);

    int m_heightLimit;
    bool m_full = false;
    Picture m_last;
    std::vector<std::uint64_t> m_lastHashes;
    // Rows [0, m_committed) of the last grab are in the picture already.
    int m_committed = 0;
    std::optional<int> m_lastShift;
    Picture m_picture;
};

} // namespace parvello
