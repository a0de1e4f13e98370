/*
 * Chooses a codec for picture data and runs it, for data in memory and for whole files. Reading
 * trusts the content first and uses the file name's extension only when no signature fits; writing
 * goes by the extension alone. All lookups walk the one table of codecs, so a format missing there
 * can be neither read from memory nor written. The file functions put the path in front of a
 * codec's message, and running out of memory inside a codec comes back as an ordinary error.
 */
#include "imaging/codec.h"

#include "imaging/atomic_file_writer.h"
#include "imaging/codecs/codecs.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <new>
#include <string>

namespace parvello {

namespace {

// Sniffing order matters only for formats whose signatures could overlap; TGA has none and
// is tried last, by hint or extension.
const Codec* const kCodecs[] = {
    &codecs::bmpCodec, &codecs::jpegCodec, &codecs::pngCodec, &codecs::gifCodec, &codecs::tiffCodec,
    &codecs::icoCodec, &codecs::curCodec,  &codecs::pnmCodec, &codecs::pcxCodec, &codecs::tgaCodec,
};

std::string lower(std::string text) {
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // a plain char holds for bytes above 127 where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Must be called right after the failure, before another library call can change errno.
std::string systemError() {
    return std::strerror(errno);
}

} // namespace

const Codec* codecFor(ImageFormat format) {
    for (const Codec* codec : kCodecs)
        if (codec->format == format)
            return codec;
    return nullptr;
}

// The first codec that accepts the bytes wins, so the table's order settles any overlap.
ImageFormat sniffFormat(ByteView head) {
    for (const Codec* codec : kCodecs)
        if (codec->sniff(head))
            return codec->format;
    return ImageFormat::Unknown;
}

ImageFormat formatFromExtension(const std::filesystem::path& path) {
    const std::string ext = lower(path.extension().string());
    struct Entry {
        const char* ext;
        ImageFormat format;
    };
    // Keys are lower case and keep the dot, as path.extension() does: "Photo.JPG" becomes ".jpg"
    // and finds Jpeg. An upper-case key would never match.
    static constexpr Entry table[] = {
        {".bmp", ImageFormat::Bmp},   {".dib", ImageFormat::Bmp},   {".rle", ImageFormat::Bmp},
        {".jpg", ImageFormat::Jpeg},  {".jpeg", ImageFormat::Jpeg}, {".jpe", ImageFormat::Jpeg},
        {".jfif", ImageFormat::Jpeg}, {".png", ImageFormat::Png},   {".gif", ImageFormat::Gif},
        {".tif", ImageFormat::Tiff},  {".tiff", ImageFormat::Tiff}, {".ico", ImageFormat::Ico},
        {".cur", ImageFormat::Cur},   {".tga", ImageFormat::Tga},   {".targa", ImageFormat::Tga},
        {".vda", ImageFormat::Tga},   {".icb", ImageFormat::Tga},   {".vst", ImageFormat::Tga},
        {".pix", ImageFormat::Tga},   {".pbm", ImageFormat::Pnm},   {".pgm", ImageFormat::Pnm},
        {".ppm", ImageFormat::Pnm},   {".pnm", ImageFormat::Pnm},   {".pcx", ImageFormat::Pcx},
    };
    for (const Entry& entry : table)
        if (ext == entry.ext)
            return entry.format;
    return ImageFormat::Unknown;
}

PnmKind pnmKindFromExtension(const std::filesystem::path& path) {
    const std::string ext = lower(path.extension().string());
    if (ext == ".pbm")
        return PnmKind::Bitmap;
    if (ext == ".pgm")
        return PnmKind::Greymap;
    if (ext == ".ppm")
        return PnmKind::Pixmap;
    return PnmKind::ByPicture;
}

bool canWrite(ImageFormat format) {
    const Codec* codec = codecFor(format);
    return codec && codec->encode;
}

Result<Picture> decodePicture(ByteView data, const DecodeOptions& options, ImageFormat hint) {
    if (data.empty())
        return Error{"the file is empty"};
    // The hint counts only when no signature fits, so a PNG file named "a.bmp" is still decoded as
    // PNG.
    ImageFormat format = sniffFormat(data);
    if (format == ImageFormat::Unknown)
        format = hint;
    const Codec* codec = codecFor(format);
    if (!codec)
        return Error{"the picture format is not recognised"};
    // The size of a picture comes from its data, so an allocation may fail here on valid input;
    // the caller gets an error instead of an exception. Other exceptions pass through.
    try {
        return codec->decode(data, options);
    } catch (const std::bad_alloc&) {
        return Error{"there is not enough memory to read the picture"};
    }
}

Result<Bytes> encodePicture(const Picture& picture, ImageFormat format,
                            const EncodeOptions& options) {
    const Codec* codec = codecFor(format);
    if (!codec || !codec->encode)
        return Error{"this picture format cannot be written"};
    if (picture.isNull())
        return Error{"the picture is empty"};
    try {
        return codec->encode(picture, options);
    } catch (const std::bad_alloc&) {
        return Error{"there is not enough memory to write the picture"};
    }
}

Result<Bytes> readFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Error{"Cannot open file " + path.string() + ": " + systemError()};
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec)
        return Error{"Cannot open file " + path.string() + ": " + ec.message()};
    // The size is taken once, before reading. A file that shrinks in between fails as a short
    // read, and bytes added later are left out. An empty file gives empty data, which
    // decodePicture then refuses.
    Bytes data(size);
    if (size > 0 &&
        !in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(size)))
        return Error{"Cannot read file " + path.string()};
    return data;
}

Status writeFileAtomically(const std::filesystem::path& path, ByteView data) {
    return AtomicFileWriter::writeFile(path, data);
}

Result<Picture> readPictureFile(const std::filesystem::path& path, const DecodeOptions& options) {
    auto data = readFileBytes(path);
    // This error already names the path, so it goes on unchanged; the decoder's message below does
    // not and gets the path added.
    if (!data)
        return data.error();
    auto picture = decodePicture(*data, options, formatFromExtension(path));
    if (!picture)
        return Error{"Cannot read " + path.string() + ": " + picture.error().message};
    return picture;
}

namespace {

ImageFormat sniffFileFormat(FilePieces& file) {
    std::uint8_t head[32] = {};
    // The view is only as long as the count readAt gives, so for a file shorter than 32 bytes the
    // sniffers do not take the buffer's zero filling for content.
    return sniffFormat(ByteView(head, file.readAt(head, sizeof head, 0)));
}

// Goes together with the choice in readPictureFileInPieces, whose last branch takes everything
// that is not PNG or TIFF as BMP. A format added here needs its own branch there.
bool decodedInPieces(ImageFormat format) {
    return format == ImageFormat::Png || format == ImageFormat::Tiff || format == ImageFormat::Bmp;
}

} // namespace

// A file that cannot be opened also gives false, so false does not mean that the file holds
// another format.
bool readableInPieces(const std::filesystem::path& path) {
    FilePieces file;
    return file.open(path) && decodedInPieces(sniffFileFormat(file));
}

Result<Picture> readPictureFileInPieces(const std::filesystem::path& path,
                                        const DecodeOptions& options) {
    FilePieces file;
    if (Status opened = file.open(path); !opened)
        return opened.error();
    const ImageFormat format = sniffFileFormat(file);
    // The other formats are read from the path afresh and whole. That route can still use the
    // extension as a hint, which the sniff here does not, and its errors already carry the path.
    if (!decodedInPieces(format))
        return readPictureFile(path, options);
    // Only a starting value, needed because the result is set inside the try and used after it;
    // the decoders or the catch replace it.
    Result<Picture> picture = Error{""};
    try {
        picture = format == ImageFormat::Png    ? codecs::decodePngPieces(file, options)
                  : format == ImageFormat::Tiff ? codecs::decodeTiffPieces(file, options)
                                                : codecs::decodeBmpPieces(file, options);
    } catch (const std::bad_alloc&) {
        picture = Error{"there is not enough memory to read the picture"};
    }
    if (!picture)
        return Error{"Cannot read " + path.string() + ": " + picture.error().message};
    return picture;
}

Status writePictureFile(const std::filesystem::path& path, const Picture& picture,
                        const EncodeOptions& options) {
    const ImageFormat format = formatFromExtension(path);
    if (!canWrite(format))
        return Error{"Cannot write " + path.string() + ": this picture format cannot be written"};
    // A copy, since the options are const. The name decides only when the caller left the kind
    // open: "a.pgm" then gives Greymap, while an explicit Bitmap stays Bitmap even under that
    // name.
    EncodeOptions chosen = options;
    if (chosen.pnm == PnmKind::ByPicture)
        chosen.pnm = pnmKindFromExtension(path);
    // The picture is encoded completely in memory before the target is touched, so a failed
    // encoding leaves an existing file alone.
    auto bytes = encodePicture(picture, format, chosen);
    if (!bytes)
        return Error{"Cannot write " + path.string() + ": " + bytes.error().message};
    return writeFileAtomically(path, *bytes);
}

} // namespace parvello
