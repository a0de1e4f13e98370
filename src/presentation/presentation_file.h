#pragma once

// Saving and opening presentation files (".pvs", or any name) and self-running presentations
// (".exe": the player program with the presentation appended).
//
// Layout, all integers 32-bit signed little-endian, all positions absolute in the file:
//   S          the player program, only in a self-running presentation (S = its length)
//   S          slide count N, largest width, largest height
//   S + 12     N picture blocks in slide order (JPEG, or a zlib stream of a BMP file)
//   T          N entries: 34-byte record, label length L, L label bytes
//   end - 14   S, T, "KVTRSL"

#include "imaging/output_file_check.h"
#include "imaging/result.h"
#include "presentation/add_slide.h"
#include "presentation/presentation.h"
#include "presentation/presentation_reader.h"

#include <filesystem>
#include <functional>

namespace parvello {

struct SaveOptions {
    // The player program put in front of a self-running presentation.
    std::filesystem::path playerPath;
};

// The names a presentation is saved under: any but those of pictures, PDF brochures and web
// pages, whose files a presentation would replace.
const OutputKind& presentationOutputKind();

// Saves the presentation; a name ending in ".exe" (any case) makes a self-running one. The file
// is replaced only when everything was written, so a failed save keeps the old one. Slides saved
// compressed have their 24-bit pictures reduced to at most 256 colours, in the presentation as
// well. A name presentationOutputKind() refuses is refused before anything is written. Afterwards
// every record's dataOffset and dataSize are those of the new file. An empty presentation writes
// nothing. `progress` is called after each slide, on the calling thread.
Status SavePresentationFile(Presentation& presentation, const std::filesystem::path& path,
                            const SaveOptions& options,
                            const std::function<void(int done, int total)>& progress = {});

// Opens a presentation into a new one, which is returned only when every slide was read; widths
// and heights are those of the decoded pictures, thumbnails are made with the thumbnail size and
// background of `thumbnailSettings`.
Result<Presentation>
OpenPresentationFile(const std::filesystem::path& path, const AddSlideSettings& thumbnailSettings,
                     const std::function<void(int done, int total)>& progress = {});

// The same over a reader already open (on a file or on bytes in memory), decoding with the
// given options.
Result<Presentation> OpenPresentation(const PresentationReader& reader,
                                      const AddSlideSettings& thumbnailSettings,
                                      const std::function<void(int done, int total)>& progress = {},
                                      const DecodeOptions& decodeOptions = {});

} // namespace parvello
