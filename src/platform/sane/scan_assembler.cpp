#include "platform/sane/scan_assembler.h"

#include <algorithm>
#include <cstring>

namespace parvello {

namespace {

bool isSingleColour(ScanFrame frame) {
    return frame == ScanFrame::Red || frame == ScanFrame::Green || frame == ScanFrame::Blue;
}

int samplesPerPixel(ScanFrame frame) {
    return frame == ScanFrame::Rgb ? 3 : 1;
}

std::int64_t bytesNeeded(const ScanFrameLayout& layout) {
    const std::int64_t bits =
        std::int64_t{layout.pixelsPerLine} * samplesPerPixel(layout.frame) * layout.depth;
    return (bits + 7) / 8;
}

// Sample `index` of a row, scaled to 8 bits. 1-bit colour samples are full intensity when set.
std::uint8_t sample(const std::uint8_t* row, int index, int depth) {
    switch (depth) {
    case 1:
        return ((row[index >> 3] >> (7 - (index & 7))) & 1) ? 255 : 0;
    case 16: {
        std::uint16_t value;
        std::memcpy(&value, row + 2 * static_cast<std::size_t>(index), sizeof value);
        return static_cast<std::uint8_t>((value * 255u + 32767u) / 65535u);
    }
    default:
        return row[index];
    }
}

Error unreadable() {
    return Error{"The scanner sent a picture in a form Parvello cannot read"};
}

Error tooLarge() {
    return Error{"The scanned picture is larger than Parvello can take"};
}

} // namespace

Status ScanAssembler::beginFrame(const ScanFrameLayout& layout) {
    if (layout.depth != 1 && layout.depth != 8 && layout.depth != 16)
        return unreadable();
    if (layout.pixelsPerLine < 1 || layout.lines == 0 || layout.lines < -1)
        return Error{"The scanner sent an empty picture"};
    if (layout.pixelsPerLine > MaxPictureSide || layout.lines > MaxPictureSide ||
        (layout.lines > 0 &&
         std::uint64_t(layout.pixelsPerLine) * std::uint64_t(layout.lines) > MaxPicturePixels))
        return tooLarge();
    if (layout.bytesPerLine < bytesNeeded(layout) ||
        layout.bytesPerLine > bytesNeeded(layout) + 65536)
        return unreadable();

    if (!m_frames.empty()) {
        const ScanFrameLayout& first = m_frames.front().layout;
        const bool joins =
            isSingleColour(layout.frame) && isSingleColour(first.frame) &&
            layout.depth == first.depth && layout.pixelsPerLine == first.pixelsPerLine &&
            std::none_of(m_frames.begin(), m_frames.end(),
                         [&](const Frame& f) { return f.layout.frame == layout.frame; });
        if (!joins)
            return Error{"The scanner sent colour frames that do not fit together"};
    }
    Frame& frame = m_frames.emplace_back();
    frame.layout = layout;
    if (layout.lines > 0)
        frame.bytes.reserve(static_cast<std::size_t>(layout.bytesPerLine) *
                            static_cast<std::size_t>(layout.lines));
    return {};
}

Status ScanAssembler::append(std::span<const std::uint8_t> bytes) {
    if (m_frames.empty())
        return unreadable();
    Frame& frame = m_frames.back();
    const ScanFrameLayout& layout = frame.layout;
    const std::uint64_t lines =
        layout.lines > 0
            ? std::uint64_t(layout.lines)
            : std::min<std::uint64_t>(MaxPictureSide, MaxPicturePixels / layout.pixelsPerLine);
    const std::uint64_t limit = lines * std::uint64_t(layout.bytesPerLine);
    const std::uint64_t room = limit - std::min<std::uint64_t>(limit, frame.bytes.size());
    // Without a known height the limit is the largest picture; with one, whatever a scanner
    // sends beyond it holds nothing of the picture and is dropped.
    if (bytes.size() > room && layout.lines < 0)
        return tooLarge();
    const std::size_t taken = static_cast<std::size_t>(std::min<std::uint64_t>(room, bytes.size()));
    frame.bytes.insert(frame.bytes.end(), bytes.begin(), bytes.begin() + taken);
    return {};
}

Result<Picture> ScanAssembler::finish(int dpi) {
    if (m_frames.empty())
        return Error{"The scanner sent no picture"};
    const ScanFrameLayout& first = m_frames.front().layout;
    if (isSingleColour(first.frame) && m_frames.size() != 3)
        return Error{"The scanner sent an incomplete colour picture"};

    std::size_t height = std::size_t(MaxPictureSide);
    for (const Frame& frame : m_frames)
        height = std::min(height, frame.bytes.size() / std::size_t(frame.layout.bytesPerLine));
    if (height == 0)
        return Error{"The scanner sent an empty picture"};

    const int width = first.pixelsPerLine;
    const bool lineart = first.frame == ScanFrame::Gray && first.depth == 1;
    Picture picture(width, static_cast<int>(height),
                    lineart ? PixelFormat::Mono1 : PixelFormat::Rgb24);
    if (dpi > 0)
        picture.setDpi(dpi, dpi);

    for (int y = 0; y < picture.height(); ++y) {
        std::uint8_t* out = picture.row(y);
        for (const Frame& frame : m_frames) {
            const std::uint8_t* in =
                frame.bytes.data() + std::size_t(y) * std::size_t(frame.layout.bytesPerLine);
            const int depth = frame.layout.depth;
            switch (frame.layout.frame) {
            case ScanFrame::Gray:
                if (lineart) {
                    // A set bit is black to the scanner and white to the picture.
                    for (std::size_t i = 0; i < picture.stride(); ++i)
                        out[i] = static_cast<std::uint8_t>(~in[i]);
                    if (const int spare = width % 8)
                        out[picture.stride() - 1] &= static_cast<std::uint8_t>(0xFF << (8 - spare));
                } else {
                    for (int x = 0; x < width; ++x)
                        std::memset(out + 3 * x, sample(in, x, depth), 3);
                }
                break;
            case ScanFrame::Rgb:
                for (int i = 0; i < 3 * width; ++i)
                    out[i] = sample(in, i, depth);
                break;
            case ScanFrame::Red:
            case ScanFrame::Green:
            case ScanFrame::Blue: {
                const int channel =
                    static_cast<int>(frame.layout.frame) - static_cast<int>(ScanFrame::Red);
                for (int x = 0; x < width; ++x)
                    out[3 * x + channel] = sample(in, x, depth);
                break;
            }
            }
        }
    }
    return picture;
}

} // namespace parvello
