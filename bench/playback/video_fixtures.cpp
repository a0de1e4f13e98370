// parvello_video_fixtures DIR N: N screenshots of 1920 x 1080 as PNG files (DIR/shot-001.png ...)
// for the video benchmarks: the screenshot-like picture with a panel of 13-pixel text lines that
// say something else on every slide and sit a little further right each time, so every slide
// differs from the one before as consecutive screenshots do.

#include "imaging/codec.h"
#include "playback/video/caption_bar.h"
#include "screenshot.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    using namespace parvello;
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DIR N\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const int count = std::atoi(argv[2]);
    std::filesystem::create_directories(folder);
    const Picture base = bench::makeScreenshot(1920, 1080);
    for (int i = 0; i < count; ++i) {
        Picture shot = base;
        const int left = 200 + (i * 37) % 400;
        for (int line = 0; line < 20; ++line) {
            Picture panel(900, 32);
            drawCaptionBar(panel, 0, 32,
                           "Slide " + std::to_string(i + 1) + ", line " + std::to_string(line + 1) +
                               ": The quick brown fox jumps over the lazy dog 0123456789 " +
                               std::to_string((i * 7919 + line * 104729) % 1000003));
            for (int y = 0; y < panel.height(); ++y)
                std::memcpy(shot.row(150 + line * 32 + y) + left * 3, panel.row(y),
                            static_cast<std::size_t>(panel.width()) * 3);
        }
        char name[32];
        std::snprintf(name, sizeof name, "shot-%03d.png", i + 1);
        if (Status written = writePictureFile(folder / name, shot); !written) {
            std::fprintf(stderr, "%s\n", written.error().message.c_str());
            return 1;
        }
    }
    return 0;
}
