#include "playback/video/ffmpeg_library.h"

#include <dlfcn.h>
#include <mutex>
#include <optional>

namespace parvello {

namespace {

// Debian names a library's package after its soname: libavcodec.so.59 comes in libavcodec59.
std::string packageOf(const std::string& soname) {
    const auto so = soname.find(".so.");
    if (so == std::string::npos)
        return soname;
    return soname.substr(0, so) + soname.substr(so + 4);
}

std::string loaderMessage() {
    const char* message = dlerror();
    return message ? message : "no reason given";
}

// Opens the libraries one after the other and resolves each one's functions; after the first
// failure it does nothing more, so the code that lists the functions stays a plain list.
class SymbolLoader {
public:
    explicit SymbolLoader(FfmpegLibrary& library) : m_library(library) {}

    void open(const char* library, const std::string& soname) {
        if (m_failure)
            return;
        m_name = library;
        m_soname = soname;
        // Bound at once: a library whose own dependencies do not match fails here with a
        // message, not by ending the process in the middle of a video.
        void* handle = dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            m_failure = Error{"Video export needs FFmpeg's " + m_name + " (" + soname +
                              "): install " + packageOf(soname) + ". (" + loaderMessage() + ")"};
            return;
        }
        m_handle = handle;
        m_library.handles.emplace_back(handle, [](void* opened) { dlclose(opened); });
    }

    template <typename Function> void resolve(const char* name, Function& slot) {
        if (m_failure)
            return;
        void* symbol = dlsym(m_handle, name);
        if (!symbol) {
            m_failure = Error{
                "Video export needs FFmpeg's " + m_name + " (" + m_soname + ") with its function " +
                name + ", which the installed one lacks: reinstall " + packageOf(m_soname) + "."};
            return;
        }
        slot = reinterpret_cast<Function>(symbol);
    }

    const std::optional<Error>& failure() const { return m_failure; }

private:
    FfmpegLibrary& m_library;
    void* m_handle = nullptr;
    std::string m_name;
    std::string m_soname;
    std::optional<Error> m_failure;
};

} // namespace

FfmpegSonames compiledFfmpegSonames() {
    return {
        "libavutil.so." + std::to_string(LIBAVUTIL_VERSION_MAJOR),
        "libswscale.so." + std::to_string(LIBSWSCALE_VERSION_MAJOR),
        "libavcodec.so." + std::to_string(LIBAVCODEC_VERSION_MAJOR),
        "libavformat.so." + std::to_string(LIBAVFORMAT_VERSION_MAJOR),
    };
}

Result<FfmpegLibrary> loadFfmpeg(const FfmpegSonames& sonames) {
    FfmpegLibrary av;
    SymbolLoader loader(av);
// The member and the exported function share their name, so the type always matches the symbol.
#define PARVELLO_RESOLVE(function) loader.resolve(#function, av.function)
    loader.open("libavutil", sonames.avutil);
    PARVELLO_RESOLVE(av_malloc);
    PARVELLO_RESOLVE(av_free);
    PARVELLO_RESOLVE(av_freep);
    PARVELLO_RESOLVE(av_strerror);
    PARVELLO_RESOLVE(av_log_set_level);
    PARVELLO_RESOLVE(av_dict_set);
    PARVELLO_RESOLVE(av_dict_free);
    PARVELLO_RESOLVE(av_frame_alloc);
    PARVELLO_RESOLVE(av_frame_free);
    PARVELLO_RESOLVE(av_frame_get_buffer);
    PARVELLO_RESOLVE(av_frame_make_writable);
    loader.open("libswscale", sonames.swscale);
    PARVELLO_RESOLVE(sws_getContext);
    PARVELLO_RESOLVE(sws_freeContext);
    PARVELLO_RESOLVE(sws_getCoefficients);
    PARVELLO_RESOLVE(sws_setColorspaceDetails);
    PARVELLO_RESOLVE(sws_scale);
    loader.open("libavcodec", sonames.avcodec);
    PARVELLO_RESOLVE(avcodec_find_encoder_by_name);
    PARVELLO_RESOLVE(avcodec_alloc_context3);
    PARVELLO_RESOLVE(avcodec_free_context);
    PARVELLO_RESOLVE(avcodec_open2);
    PARVELLO_RESOLVE(avcodec_parameters_from_context);
    PARVELLO_RESOLVE(avcodec_send_frame);
    PARVELLO_RESOLVE(avcodec_receive_packet);
    PARVELLO_RESOLVE(av_packet_alloc);
    PARVELLO_RESOLVE(av_packet_free);
    PARVELLO_RESOLVE(av_packet_rescale_ts);
    loader.open("libavformat", sonames.avformat);
    PARVELLO_RESOLVE(avformat_alloc_output_context2);
    PARVELLO_RESOLVE(avformat_free_context);
    PARVELLO_RESOLVE(avformat_new_stream);
    PARVELLO_RESOLVE(avformat_write_header);
    PARVELLO_RESOLVE(av_interleaved_write_frame);
    PARVELLO_RESOLVE(av_write_trailer);
    PARVELLO_RESOLVE(avio_alloc_context);
    PARVELLO_RESOLVE(avio_context_free);
    PARVELLO_RESOLVE(avio_flush);
#undef PARVELLO_RESOLVE
    if (loader.failure())
        return *loader.failure();
    return av;
}

Result<const FfmpegLibrary*> ffmpegLibrary() {
    static std::mutex mutex;
    // Never closed: the encoders' threads and FFmpeg's own state live until the process ends.
    static const FfmpegLibrary* loaded = nullptr;
    const std::lock_guard lock(mutex);
    if (!loaded) {
        Result<FfmpegLibrary> opened = loadFfmpeg(compiledFfmpegSonames());
        if (!opened)
            return opened.error();
        loaded = new FfmpegLibrary(std::move(*opened));
    }
    return loaded;
}

} // namespace parvello
