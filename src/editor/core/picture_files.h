#pragma once

// Which files the editor opens and how, and the formats it saves to, chosen by the file name's
// extension the way the open and save dialogs list them.

#include "imaging/codec.h"
#include "imaging/output_file_check.h"
#include "imaging/picture.h"
#include "imaging/result.h"

#include <filesystem>
#include <optional>
#include <string>

namespace parvello {

// The metafile test of a start-up file: a non-empty extension found anywhere within
// ".WMF .EMF " (so ".WM" and a bare "." pass too).
bool passesMetafileTest(const std::filesystem::path& path);

// What keeps a file from being opened, in words for the user: it does not exist, it is a folder,
// or the user may not read it. Nothing when it opens.
std::optional<std::string> whyNotOpenable(const std::filesystem::path& path);

// Whether a file named at start-up is worth opening: a metafile by its name, or a file whose
// first bytes name a format the program knows. A file that cannot be read is not.
bool isRecognisedPicture(const std::filesystem::path& path);

// Reads a picture for the editor. The extension says which reader; the content decides between
// formats the program knows, so a PNG named .jpg still opens. Formats that cannot be read (EMF,
// AVI video, JPEG 2000, an unknown extension) fail with a message that says so.
Result<Picture> readEditorPicture(const std::filesystem::path& path);

// The format a name's extension saves to, or Unknown when the editor cannot write it.
ImageFormat saveFormatFor(const std::filesystem::path& path);

// The names the editor saves to: those of the formats it writes. A symbolic link must lead to
// such a name too, so that saving never turns a presentation or a document into a picture.
const OutputKind& editorOutputKind();

// Writes the picture by its extension through a temporary file, so a failed save keeps the old
// file; an extension without a writer, or a link to another kind of file, fails with a message.
// `exif`, the Exif content of the photo the picture was read from, goes into a JPEG, saying
// upright since the picture was turned upright when it was read.
Status writeEditorPicture(const std::filesystem::path& path, const Picture& picture,
                          ByteView exif = {});

} // namespace parvello
