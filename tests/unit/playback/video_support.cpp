/*
 * Runs ffprobe and ffmpeg as child programs and calls giflib to turn exported files into plain
 * structs and pictures that tests can compare. Trouble is recorded as a test failure without
 * stopping the test, so a caller can get an empty or partial result and must check counts before
 * indexing. A video is probed before it is decoded, since raw frames carry no size and the decoder
 * has to be told width and height. The comparisons then measure differences channel by channel, or
 * in the looser way that suits 4:2:0 video.
 */
#include "video_support.h"

#include "support/run_program.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sstream>

namespace parvello::test {

namespace {

// The value after "key=" in one line of ffprobe's compact output.
std::string field(const std::string& line, const std::string& key) {
    // The bar in front keeps a key from matching the end of a longer one: "width" does not match
    // "coded_width". From "stream|width=320|height=240|" it yields 320, and a key that is not
    // there yields an empty string.
    const std::string marker = "|" + key + "=";
    const auto at = line.find(marker);
    if (at == std::string::npos)
        return {};
    const auto start = at + marker.size();
    return line.substr(start, line.find('|', start) - start);
}

// A missing field and ffprobe's "N/A" for an unknown value both become 0.
double number(const std::string& text) {
    return text.empty() || text == "N/A" ? 0.0 : std::strtod(text.c_str(), nullptr);
}

} // namespace

ProbedVideo probeVideo(const std::filesystem::path& video) {
    ProbedVideo probed;
    const ProgramRun run = runProgram(
        {"ffprobe", "-v", "error", "-show_entries",
         "stream=codec_name,pix_fmt,width,height:format=duration:packet=pts_time,duration_time",
         "-of", "compact", video.string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        // With a closing bar the last field ends like the others, and a line without fields still
        // matches its section name below.
        line += '|';
        if (line.rfind("packet|", 0) == 0) {
            // Both lists grow together, so one index means the same packet in each, even when a
            // value is missing.
            probed.frameTimes.push_back(number(field(line, "pts_time")));
            probed.frameDurations.push_back(number(field(line, "duration_time")));
        } else if (line.rfind("stream|", 0) == 0) {
            probed.codec = field(line, "codec_name");
            probed.pixelFormat = field(line, "pix_fmt");
            probed.width = std::atoi(field(line, "width").c_str());
            probed.height = std::atoi(field(line, "height").c_str());
        } else if (line.rfind("format|", 0) == 0) {
            probed.duration = number(field(line, "duration"));
        }
    }
    return probed;
}

std::vector<Picture> decodeVideoFrames(const std::filesystem::path& video, int width, int height) {
    // Passthrough keeps each stored frame once; a steady frame rate would repeat the long slides
    // and upset the count. The filter states colour matrix and ranges outright, so the result does
    // not hang on defaults, and the bare pixels arrive on standard output.
    const ProgramRun run = runProgram(
        {"ffmpeg", "-v", "error", "-i", video.string(), "-fps_mode", "passthrough", "-vf",
         "scale=in_color_matrix=bt709:in_range=tv:out_range=pc:flags=accurate_rnd+full_chroma_int",
         "-pix_fmt", "rgb24", "-f", "rawvideo", "-"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<Picture> frames;
    // Three bytes a pixel without padding: 320 x 240 takes 230'400. The cast comes first so that
    // the product is worked out in the wider type.
    const std::size_t frameBytes = static_cast<std::size_t>(width) * height * 3;
    // A frame size of 0 would never move forward, hence the first test. The second drops an
    // incomplete frame at the end.
    for (std::size_t at = 0; frameBytes > 0 && at + frameBytes <= run.out.size();
         at += frameBytes) {
        Picture frame(width, height);
        // Relies on Picture keeping its rows as packed RGB, the same layout as rgb24.
        std::memcpy(frame.bytes().data(), run.out.data() + at, frameBytes);
        frames.push_back(std::move(frame));
    }
    return frames;
}

DecodedGif decodeGif(const std::filesystem::path& path) {
    DecodedGif decoded;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) {
        ADD_FAILURE() << "giflib cannot open " << path << ": " << GifErrorString(error);
        return decoded;
    }
    if (DGifSlurp(gif) != GIF_OK) {
        ADD_FAILURE() << "giflib cannot read " << path << ": " << GifErrorString(gif->Error);
        // The handle is still open after a failed read and has to be closed before leaving.
        DGifCloseFile(gif, &error);
        return decoded;
    }
    decoded.width = gif->SWidth;
    decoded.height = gif->SHeight;
    Picture canvas(gif->SWidth, gif->SHeight);
    if (gif->SColorMap) {
        // The background is an index into the global colour map, so it means something only when
        // that map exists.
        const GifColorType c = gif->SColorMap->Colors[gif->SBackGroundColor];
        canvas.fill(Rgb{c.Red, c.Green, c.Blue});
    }
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        for (int e = 0; e < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = image.ExtensionBlocks[e];
            // Looping is an application block named NETSCAPE2.0 and a block of three bytes after
            // it: a 1, then the number of rounds with the low byte first, where 0 means forever.
            // giflib lists the second as the next extension, so there must be one more.
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 &&
                e + 1 < image.ExtensionBlockCount) {
                const ExtensionBlock& loop = image.ExtensionBlocks[e + 1];
                decoded.loopsForever = loop.ByteCount == 3 && loop.Bytes[0] == 1 &&
                                       loop.Bytes[1] == 0 && loop.Bytes[2] == 0;
            }
        }
        GraphicsControlBlock control{};
        // A frame without a graphics control block thus counts as having no delay and no
        // transparent colour.
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(gif, i, &control);
        const GifImageDesc& desc = image.ImageDesc;
        // A frame's own colour map takes precedence over the global one.
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        GifFrame frame{desc.Left,
                       desc.Top,
                       desc.Width,
                       desc.Height,
                       control.DelayTime,
                       map ? map->ColorCount : 0,
                       control.TransparentColor != NO_TRANSPARENT_COLOR,
                       {}};
        for (int y = 0; y < desc.Height; ++y)
            for (int x = 0; x < desc.Width; ++x) {
                // Rows of the raster are as long as the frame is wide, not the canvas.
                const int index = image.RasterBits[y * desc.Width + x];
                // Transparent pixels are skipped so that the earlier frames show through.
                // NO_TRANSPARENT_COLOR is -1, which no index equals.
                if (index == control.TransparentColor || !map)
                    continue;
                const GifColorType c = map->Colors[index];
                canvas.setPixel(desc.Left + x, desc.Top + y, Rgb{c.Red, c.Green, c.Blue});
            }
        // The next frame is drawn on the same canvas, so each frame takes its own copy.
        frame.canvas = canvas;
        decoded.frames.push_back(std::move(frame));
    }
    DGifCloseFile(gif, &error);
    return decoded;
}

VideoDifference compareAsVideo(const Picture& frame, int left, int top, const Picture& slide) {
    VideoDifference difference;
    const auto luma = [](Rgb p) { return 0.2126 * p.r + 0.7152 * p.g + 0.0722 * p.b; };
    double sum = 0;
    for (int y = 0; y < slide.height(); ++y)
        for (int x = 0; x < slide.width(); ++x) {
            const int d = static_cast<int>(std::lround(
                std::abs(luma(frame.pixel(left + x, top + y)) - luma(slide.pixel(x, y)))));
            difference.luma.largest = std::max(difference.luma.largest, d);
            sum += d;
        }
    // The lower bound of 1 avoids dividing by zero for an empty slide.
    difference.luma.mean = sum / std::max(1, slide.width() * slide.height());
    // Only whole cells count. A 100 x 60 slide has 12 x 7 of them, and its last 4 columns and rows
    // are judged by brightness alone.
    for (int cy = 0; cy + 8 <= slide.height(); cy += 8)
        for (int cx = 0; cx + 8 <= slide.width(); cx += 8) {
            int a[3] = {}, b[3] = {};
            for (int y = cy; y < cy + 8; ++y)
                for (int x = cx; x < cx + 8; ++x) {
                    const Rgb p = frame.pixel(left + x, top + y);
                    const Rgb q = slide.pixel(x, y);
                    a[0] += p.r, a[1] += p.g, a[2] += p.b;
                    b[0] += q.r, b[1] += q.g, b[2] += q.b;
                }
            // A cell has 64 pixels, so dividing the gap between the sums gives the gap between the
            // means, rounded down: 570 / 64 counts as 8.
            for (int c = 0; c < 3; ++c)
                difference.cellLargest =
                    std::max(difference.cellLargest, std::abs(a[c] - b[c]) / 64);
        }
    return difference;
}

PixelDifference comparePixels(const Picture& a, int ax, int ay, const Picture& b, int bx, int by,
                              int width, int height) {
    PixelDifference difference;
    double sum = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgb p = a.pixel(ax + x, ay + y);
            const Rgb q = b.pixel(bx + x, by + y);
            for (const int d : {std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)}) {
                difference.largest = std::max(difference.largest, d);
                sum += d;
            }
        }
    // Three channels were added for each pixel. An empty area keeps the mean of 0.
    if (width > 0 && height > 0)
        difference.mean = sum / (3.0 * width * height);
    return difference;
}

} // namespace parvello::test
