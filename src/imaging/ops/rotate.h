#pragma once

// Turning the whole picture by any angle. Keeps the picture's form (true colour or black and
// white) and resolution; the canvas grows to hold the whole turned picture.

#include "imaging/picture.h"
#include "imaging/result.h"

#include <cstdint>

namespace parvello {

enum class Antialias : std::uint8_t { Off, On };

// Exact pixel moves: `turns` quarter turns counter-clockwise (any whole number; negative turns
// go clockwise). Width and height change places on odd turns.
Picture rotateQuarterTurns(const Picture& src, int turns);
// The same into `dst` (not `src`), whose memory is used again when it is large enough.
void rotateQuarterTurns(const Picture& src, int turns, Picture& dst);

// Turns `src` counter-clockwise by `degrees` (clockwise when negative). The nearest multiple of
// 90 degrees is an exact pixel move; the rest, at most 45 degrees either way, is done by three
// shears that blend neighbouring pixels when antialiased and take the nearest one otherwise.
// Uncovered corners take `background`. A black-and-white picture is turned in colour and
// brought back to black and white at mid-grey. Fails, before allocating, when the turned
// picture would be too large.
Result<Picture> rotate(const Picture& src, double degrees, Antialias antialias, Rgb background);

} // namespace parvello
