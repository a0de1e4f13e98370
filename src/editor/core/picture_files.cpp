/*
 * Decides from a path's extension how a picture is read or written, and turns each failure into a
 * message for the user. Reading first checks that the file opens, then handles the extensions that
 * need a reader or a refusal of their own, and leaves the rest to the general reader. Writing
 * picks the format, checks the output name, encodes in memory and only then creates the file.
 * saveFormatFor() serves both the writer and the name check, so the two agree on what can be
 * saved.
 */
#include "editor/core/picture_files.h"

#include "imaging/atomic_file_writer.h"
#include "imaging/codecs/exif.h"
#include "imaging/codecs/wmf.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace parvello {

namespace {

std::string extensionOf(const std::filesystem::path& path, int (*convert)(int)) {
    std::string ext = path.extension().string();
    // A name ending in a bare dot has "." as its extension on the original platform; the
    // library's path drops it.
    if (ext.empty() && !path.filename().empty() && path.filename().string().back() == '.')
        ext = ".";
    // The lambda takes an unsigned char because the C case functions are undefined for negative
    // values, which a plain char can hold for bytes above 127.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [convert](unsigned char c) { return static_cast<char>(convert(c)); });
    return ext;
}

bool isOneOf(const std::string& ext, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), ext) != names.end();
}

std::string named(const std::filesystem::path& path) {
    return path.filename().string();
}

} // namespace

bool passesMetafileTest(const std::filesystem::path& path) {
    const std::string ext = extensionOf(path, ::toupper);
    // An empty string is found at position 0 of any text, so a name without an extension has to be
    // ruled out before the search.
    return !ext.empty() && std::string_view(".WMF .EMF ").find(ext) != std::string_view::npos;
}

std::optional<std::string> whyNotOpenable(const std::filesystem::path& path) {
    const std::string name = path.string();
    std::error_code ec;
    // Tested before open(), which succeeds on a folder when it is opened for reading only. The
    // error code overload keeps a failed query from throwing; such a path goes on to open(), whose
    // error is reported.
    if (std::filesystem::is_directory(path, ec))
        return "Cannot open " + name + ": it is a folder, not a picture file.";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return std::nullopt;
    }
    // Saved at once, since later library calls may overwrite errno before the message is built.
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR)
        return "Cannot open " + name + ": there is no such file.";
    if (error == EACCES || error == EPERM)
        return "Cannot open " + name + ": you have no permission to read it.";
    return "Cannot open " + name + ": " + std::strerror(error) + ".";
}

bool isRecognisedPicture(const std::filesystem::path& path) {
    if (passesMetafileTest(path))
        return true;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::array<std::uint8_t, 64> head{};
    in.read(reinterpret_cast<char*>(head.data()), head.size());
    // A file shorter than 64 bytes ends the read early, so only the bytes that arrived are
    // examined: a 10-byte file passes a view of 10, without the zeros behind it. An empty file is
    // not recognised.
    const auto got = static_cast<std::size_t>(in.gcount());
    return got > 0 && sniffFormat(ByteView(head.data(), got)) != ImageFormat::Unknown;
}

Result<Picture> readEditorPicture(const std::filesystem::path& path) {
    if (auto problem = whyNotOpenable(path))
        return Error{std::move(*problem)};
    const std::string ext = extensionOf(path, ::tolower);
    // Metafiles are rendered from their bytes here and return before the general extension check.
    if (ext == ".wmf") {
        auto bytes = readFileBytes(path);
        if (!bytes)
            return bytes.error();
        auto picture = renderWindowsMetafile(*bytes);
        if (!picture)
            return Error{"Cannot read " + named(path) + ": " + picture.error().message};
        return picture;
    }
    if (ext == ".emf")
        return Error{named(path) +
                     " is an Enhanced Windows Metafile; Parvello cannot read this format."};
    if (ext == ".avi")
        return Error{named(path) + " is a video; Parvello opens pictures only."};
    if (isOneOf(ext, {".jp2", ".j2k", ".jpc", ".j2c"}))
        return Error{named(path) + " is a JPEG 2000 picture; Parvello cannot read this format."};
    // These names go straight to the reader, ahead of the check that refuses extensions
    // formatFromExtension() does not know.
    if (isOneOf(ext, {".fax", ".g3n", ".g3f"}))
        return readPictureFile(path);
    if (formatFromExtension(path) == ImageFormat::Unknown)
        return Error{"Cannot open " + named(path) +
                     ": the name's extension is not one of a picture format Parvello reads."};
    return readPictureFile(path);
}

ImageFormat saveFormatFor(const std::filesystem::path& path) {
    const std::string ext = extensionOf(path, ::tolower);
    // ".jfif", ".pix" and ".pnm" open but are not offered for saving.
    if (isOneOf(ext, {".jfif", ".pix", ".pnm", ".ico", ".cur"}))
        return ImageFormat::Unknown;
    // Mapped by hand before the general lookup, and returned without asking canWrite().
    if (ext == ".pxm")
        return ImageFormat::Pnm;
    const ImageFormat format = formatFromExtension(path);
    return canWrite(format) ? format : ImageFormat::Unknown;
}

const OutputKind& editorOutputKind() {
    static const OutputKind kind{
        "a picture", ".jpg, .gif, .tif, .pcx, .png, .bmp, .tga or .pbm/.pgm/.ppm",
        [](std::string_view extension) {
            // A path that is only ".png" counts as a hidden file's name with no extension; with
            // the x in front it becomes "x.png" and the extension is found.
            return saveFormatFor(std::filesystem::path("x").concat(extension)) !=
                   ImageFormat::Unknown;
        }};
    return kind;
}

Status writeEditorPicture(const std::filesystem::path& path, const Picture& picture,
                          ByteView exif) {
    const ImageFormat format = saveFormatFor(path);
    if (format == ImageFormat::Unknown)
        return Error{"Cannot save " + named(path) +
                     ": Parvello writes .jpg, .gif, .tif, .pcx, .png, .bmp, .tga and "
                     ".pbm/.pgm/.ppm files."};
    // The name is checked before the picture is encoded, so a refused target costs no encoding
    // work.
    if (Status name = checkOutputFile(path, editorOutputKind()); !name)
        return Error{"Cannot save " + name.error().message};
    EncodeOptions options;
    options.jpegQuality = 80;
    options.pnm = pnmKindFromExtension(path);
    const Bytes upright = exifForUprightPicture(exif, picture.width(), picture.height());
    options.jpegExif = upright;
    auto bytes = encodePicture(picture, format, options);
    // A picture that cannot be encoded returns here, before the writer for the target exists.
    if (!bytes)
        return Error{"Cannot save " + named(path) + ": " + bytes.error().message};
    auto file = AtomicFileWriter::create(path);
    if (!file)
        return file.error();
    if (Status written = file->write(*bytes); !written)
        return written;
    // The result of commit() is the result of the save: a successful write() alone does not finish
    // it.
    return file->commit();
}

} // namespace parvello
