#include "imaging/codec.h"

#include "imaging/codecs/codecs.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace parvello {

namespace {

// Sniffing order matters only for formats whose signatures could overlap; TGA has none and
// is tried last, by hint or extension.
const Codec* const kCodecs[] = {
    &codecs::bmpCodec, &codecs::jpegCodec, &codecs::pngCodec, &codecs::gifCodec, &codecs::tiffCodec,
    &codecs::icoCodec, &codecs::curCodec,  &codecs::pnmCodec, &codecs::pcxCodec, &codecs::tgaCodec,
};

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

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

bool canWrite(ImageFormat format) {
    const Codec* codec = codecFor(format);
    return codec && codec->encode;
}

Result<Picture> decodePicture(ByteView data, const DecodeOptions& options, ImageFormat hint) {
    if (data.empty())
        return Error{"the file is empty"};
    ImageFormat format = sniffFormat(data);
    if (format == ImageFormat::Unknown)
        format = hint;
    const Codec* codec = codecFor(format);
    if (!codec)
        return Error{"the picture format is not recognised"};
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
    Bytes data(size);
    if (size > 0 &&
        !in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(size)))
        return Error{"Cannot read file " + path.string()};
    return data;
}

Status writeFileAtomically(const std::filesystem::path& path, ByteView data) {
    const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : ".";
    std::string name = ".";
    name += path.filename().string();
    name += ".XXXXXX";
    std::string pattern = (dir / name).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return Error{"Cannot create file " + path.string() + ": " + systemError()};
    std::size_t written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const std::string why = systemError();
            ::close(fd);
            ::unlink(pattern.c_str());
            return Error{"Cannot write file " + path.string() + ": " + why};
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const std::string why = systemError();
        ::unlink(pattern.c_str());
        return Error{"Cannot write file " + path.string() + ": " + why};
    }
    // mkstemp makes the file private; a picture or presentation gets the usual mode.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(pattern.c_str(), 0666 & ~mask);
    if (std::rename(pattern.c_str(), path.c_str()) != 0) {
        const std::string why = systemError();
        ::unlink(pattern.c_str());
        return Error{"Cannot create file " + path.string() + ": " + why};
    }
    return {};
}

Result<Picture> readPictureFile(const std::filesystem::path& path, const DecodeOptions& options) {
    auto data = readFileBytes(path);
    if (!data)
        return data.error();
    auto picture = decodePicture(*data, options, formatFromExtension(path));
    if (!picture)
        return Error{"Cannot read " + path.string() + ": " + picture.error().message};
    return picture;
}

Status writePictureFile(const std::filesystem::path& path, const Picture& picture,
                        const EncodeOptions& options) {
    const ImageFormat format = formatFromExtension(path);
    if (!canWrite(format))
        return Error{"Cannot write " + path.string() + ": this picture format cannot be written"};
    auto bytes = encodePicture(picture, format, options);
    if (!bytes)
        return Error{"Cannot write " + path.string() + ": " + bytes.error().message};
    return writeFileAtomically(path, *bytes);
}

} // namespace parvello
