#pragma once

// Binary PPM (P6, maxval 255) reading and writing for the benchmark tools, which must not wait
// for the program's codecs.

#include "imaging/picture.h"

#include <optional>
#include <string>

namespace parvello::bench {

std::optional<Picture> readPpm(const std::string& path);
bool writePpm(const std::string& path, const Picture& picture);

} // namespace parvello::bench
