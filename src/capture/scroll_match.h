#pragma once

// Finding how far the content of a scrolling area moved between two grabs of the same area.
// The grabs are compared row by row: a fixed band at the top (a page header, a tool bar) and at
// the bottom (a footer, a status line) is the same in both at the same place, and the rows
// between them are the same shifted by the scroll distance.

#include "imaging/picture.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace parvello {

struct ScrollMatch {
    // How many rows the content moved up (down when negative); 0 when nothing moved.
    int shift = 0;
    // Rows at the top and the bottom that stayed in place and are not part of the scrolling
    // content.
    int top = 0;
    int bottom = 0;
};

struct ScrollSearch {
    // The scroll distance of the previous steps, when known: where several distances fit (blank
    // lines, repeated rows), the one nearest to it is taken rather than a jump.
    std::optional<int> expectedShift;
    // At most this many rows at the bottom may count as a fixed band: rows already taken as
    // scrolling content cannot turn into a footer.
    std::optional<int> maxBottom;
    // Allow distances that move the content down (the user scrolled back).
    bool allowBackwards = false;
};

// The move between two grabs of the same size (24-bit); nothing when no distance explains the
// difference, which is then not guessed. Rows must match exactly; where none does, rows may
// differ slightly (a smooth-scrolling blend, a blinking caret), a few pixels to a row.
std::optional<ScrollMatch> findScroll(const Picture& previous, const Picture& next,
                                      const ScrollSearch& search = {});

// A hash of every row, as findScroll compares them. A grab is compared twice, with the one before
// and the one after it; its hashes are made once for both.
std::vector<std::uint64_t> hashRows(const Picture& picture);

std::optional<ScrollMatch> findScroll(const Picture& previous,
                                      const std::vector<std::uint64_t>& previousHashes,
                                      const Picture& next,
                                      const std::vector<std::uint64_t>& nextHashes,
                                      const ScrollSearch& search = {});

} // namespace parvello
