/*
 * Reads and writes pictures as binary PPM through stdio. Reading checks the magic, takes the three
 * header numbers in order through one helper and then fills a new picture straight from the
 * stream; a bad header or a short read gives nullopt.
 */
#include "ppm.h"

#include <cctype>
#include <cstdio>
#include <memory>

namespace parvello::bench {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The next header number, skipping white space and comments.
int readNumber(std::FILE* f) {
    int c = std::fgetc(f);
    while (c == '#' || std::isspace(c)) {
        if (c == '#')
            while (c != '\n' && c != EOF)
                c = std::fgetc(f);
        c = std::fgetc(f);
    }
    int value = 0;
    bool any = false;
    // The loop also consumes the one character after the last digit. After maxval that is the
    // single white space before the pixels, so the fread in readPpm starts on the first pixel
    // byte.
    while (c != EOF && std::isdigit(c) && value < 1000000) {
        value = value * 10 + (c - '0');
        any = true;
        c = std::fgetc(f);
    }
    return any ? value : -1;
}

} // namespace

std::optional<Picture> readPpm(const std::string& path) {
    File f(std::fopen(path.c_str(), "rb"));
    if (!f || std::fgetc(f.get()) != 'P' || std::fgetc(f.get()) != '6')
        return std::nullopt;
    const int width = readNumber(f.get());
    const int height = readNumber(f.get());
    const int maxval = readNumber(f.get());
    if (width <= 0 || height <= 0 || width > MaxPictureSide || height > MaxPictureSide ||
        maxval != 255)
        return std::nullopt;
    Picture picture(width, height);
    const auto bytes = picture.bytes();
    if (std::fread(bytes.data(), 1, bytes.size(), f.get()) != bytes.size())
        return std::nullopt;
    return picture;
}

bool writePpm(const std::string& path, const Picture& picture) {
    const Picture rgb = picture.toRgb24();
    File f(std::fopen(path.c_str(), "wb"));
    if (!f)
        return false;
    std::fprintf(f.get(), "P6\n%d %d\n255\n", rgb.width(), rgb.height());
    const auto bytes = rgb.bytes();
    // The flush pushes buffered bytes out here, so that a full disk still shows in the result.
    return std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size() &&
           std::fflush(f.get()) == 0;
}

} // namespace parvello::bench
