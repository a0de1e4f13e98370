/*
 * Turns a presentation into a video file with one encoded frame per slide, whose timestamp is the
 * sum of the slide times before it. WriteVideo settles everything that can fail without a file
 * first, then runs the encoder through open, add for each slide and finish, in that order, and
 * commits at the end. Pixels pass from the shared canvas through the colour conversion into one
 * reused frame, and the packets that come out go to the muxer, which writes through WriterIo into
 * the atomic file. Any failure returns before the commit.
 */
#include "playback/video/video_writer.h"

#include "imaging/atomic_file_writer.h"
#include "playback/video/ffmpeg_library.h"
#include "playback/video/video_settings.h"
#include "playback/video/writer_io.h"

#include <map>
#include <memory>
#include <string>

namespace parvello {

namespace {

// One deleter for the FFmpeg types held here. It carries the function table because the free
// functions are called through it. Those that take a pointer to a pointer clear only the
// parameter's copy, which is enough since the unique_ptr is letting go of its own.
struct AvDelete {
    const FfmpegLibrary* av = nullptr;
    void operator()(AVCodecContext* p) const { av->avcodec_free_context(&p); }
    void operator()(AVFormatContext* p) const { av->avformat_free_context(p); }
    void operator()(AVFrame* p) const { av->av_frame_free(&p); }
    void operator()(AVPacket* p) const { av->av_packet_free(&p); }
    void operator()(SwsContext* p) const { av->sws_freeContext(p); }
};
template <typename T> using AvPtr = std::unique_ptr<T, AvDelete>;

std::string avMessage(const FfmpegLibrary& av, int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av.av_strerror(code, text, sizeof text);
    return text;
}

const char* formatName(VideoFormat format) {
    return format == VideoFormat::Mp4 ? "MP4" : "WebM";
}

// One show's encoder and muxer; every slide goes in as one frame that lasts its time.
class VideoEncoder {
public:
    VideoEncoder(const FfmpegLibrary& av, AtomicFileWriter& file, VideoFormat format,
                 const VideoCodecSettings& settings)
        : m_av(av), m_format(format), m_settings(settings), m_io(file, av), m_muxer(nullptr, {&av}),
          m_codec(nullptr, {&av}), m_scale(nullptr, {&av}), m_frame(nullptr, {&av}),
          m_packet(nullptr, {&av}) {}

    Status open(int width, int height);
    Status add(const Picture& canvas, std::int64_t hundredths);
    Status finish();

private:
    Status send(const AVFrame* frame);
    Error failed(const std::string& what, int code) const;

    const FfmpegLibrary& m_av;
    VideoFormat m_format;
    VideoCodecSettings m_settings;
    // Declared before the muxer, so it is destroyed after it: the muxer's I/O pointer leads to a
    // context that this member owns.
    WriterIo m_io;
    AvPtr<AVFormatContext> m_muxer;
    AvPtr<AVCodecContext> m_codec;
    AvPtr<SwsContext> m_scale;
    AvPtr<AVFrame> m_frame;
    AvPtr<AVPacket> m_packet;
    // Belongs to the muxer context and is freed with it.
    AVStream* m_stream = nullptr;
    // The encoder keeps no durations; they come back by the frame's time.
    std::map<std::int64_t, std::int64_t> m_durations;
    // Start of the next frame in hundredths of a second, the sum of all the times added so far.
    std::int64_t m_time = 0;
};

// A file failure kept by the I/O object wins over the FFmpeg code, because the muxer passes on
// only a bare error number where the file has a message for the user.
Error VideoEncoder::failed(const std::string& what, int code) const {
    if (m_io.failure())
        return *m_io.failure();
    return Error{std::string("Cannot write the ") + formatName(m_format) + " video: " + what +
                 " (" + avMessage(m_av, code) + ")"};
}

// Order matters here: the muxer comes first, as its flags decide how the encoder is set up; the
// encoder is opened before its parameters are copied to the stream; the header is written last,
// when the stream is complete.
Status VideoEncoder::open(int width, int height) {
    const VideoCodecSettings& settings = m_settings;
    const AVCodec* codec = m_av.avcodec_find_encoder_by_name(settings.encoder);
    if (!codec)
        return Error{std::string(formatName(m_format)) +
                     " videos cannot be written here: the FFmpeg libraries installed have no " +
                     settings.encoderDescription + " encoder (" + settings.encoder + ")"};
    AVFormatContext* muxer = nullptr;
    if (const int code =
            m_av.avformat_alloc_output_context2(&muxer, nullptr, settings.container, nullptr);
        code < 0)
        return Error{std::string(formatName(m_format)) +
                     " videos cannot be written here: the FFmpeg libraries installed have no " +
                     settings.container + " muxer (" + avMessage(m_av, code) + ")"};
    // Owned from here on, so every later return frees it; the raw pointer stays in use as a
    // shorthand.
    m_muxer.reset(muxer);
    m_codec.reset(m_av.avcodec_alloc_context3(codec));
    m_frame.reset(m_av.av_frame_alloc());
    m_packet.reset(m_av.av_packet_alloc());
    m_stream = m_av.avformat_new_stream(muxer, nullptr);
    if (!m_codec || !m_frame || !m_packet || !m_stream || !m_io.attach(muxer))
        return Error{"Not enough memory to write the video"};

    AVCodecContext& c = *m_codec;
    c.width = width;
    c.height = height;
    c.pix_fmt = AV_PIX_FMT_YUV420P;
    // Times count in hundredths of a second, the unit add receives, so a slide of 2.5 seconds
    // lasts 250 ticks.
    c.time_base = AVRational{1, 100};
    // 0/1 means no fixed frame rate, since each slide has its own length.
    c.framerate = AVRational{0, 1};
    // The encoder counts this in frames, which equals slides because each slide is one frame.
    c.gop_size = settings.keyFrameSlides;
    // Without B-frames the packets leave in display order.
    c.max_b_frames = 0;
    // These four only tag the stream. They must agree with the conversion set up below, or players
    // show shifted colours.
    c.color_range = AVCOL_RANGE_MPEG;
    c.colorspace = AVCOL_SPC_BT709;
    c.color_primaries = AVCOL_PRI_BT709;
    c.color_trc = AVCOL_TRC_BT709;
    c.thread_count = 0;
    // Such containers keep the codec headers once, outside the packets. The flag has to be set
    // before the encoder is opened.
    if (muxer->oformat->flags & AVFMT_GLOBALHEADER)
        c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    for (const auto& [key, value] : settings.options)
        m_av.av_dict_set(&options, key, value, 0);
    // The call swaps the dictionary for one with the entries it did not use, so it is freed before
    // the result is looked at, on success and failure alike.
    const int opened = m_av.avcodec_open2(&c, codec, &options);
    m_av.av_dict_free(&options);
    if (opened < 0)
        return Error{std::string(formatName(m_format)) + " videos cannot be written here: the " +
                     settings.encoder + " encoder does not start (" + avMessage(m_av, opened) +
                     ")"};
    if (const int code = m_av.avcodec_parameters_from_context(m_stream->codecpar, &c); code < 0)
        return failed("the stream cannot be set up", code);
    // Only a wish: writing the header may replace it with a time base of the muxer's own, which is
    // why send rescales each packet.
    m_stream->time_base = c.time_base;

    // The buffer allocation below reads format and size from the frame, so they are set first.
    m_frame->format = c.pix_fmt;
    m_frame->width = width;
    m_frame->height = height;
    if (const int code = m_av.av_frame_get_buffer(m_frame.get(), 0); code < 0)
        return failed("no memory for a frame", code);
    m_scale.reset(m_av.sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height,
                                      AV_PIX_FMT_YUV420P, SWS_BICUBIC | SWS_ACCURATE_RND, nullptr,
                                      nullptr, nullptr));
    if (!m_scale)
        return Error{"Cannot write the video: no colour conversion to YUV 4:2:0"};
    // Full-range RGB in, studio-range BT.709 out, as the stream is tagged.
    const int* bt709 = m_av.sws_getCoefficients(SWS_CS_ITU709);
    // The 1 and 0 after the tables mean full range in and limited range out: white 255 becomes
    // luma 235 and black becomes 16. The last three are brightness 0, then contrast and saturation
    // in 16.16 fixed point, where 1 << 16 is 1.0.
    m_av.sws_setColorspaceDetails(m_scale.get(), bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);

    AVDictionary* muxOptions = nullptr;
    for (const auto& [key, value] : settings.muxerOptions)
        m_av.av_dict_set(&muxOptions, key, value, 0);
    const int written = m_av.avformat_write_header(muxer, &muxOptions);
    m_av.av_dict_free(&muxOptions);
    if (written < 0)
        return failed("the header cannot be written", written);
    return {};
}

// Passes one frame in, then takes out every packet that is ready. The encoder may hold frames
// back, so a call can write none or several. A null frame tells it that no more will come and
// makes it give up the rest.
Status VideoEncoder::send(const AVFrame* frame) {
    if (const int code = m_av.avcodec_send_frame(m_codec.get(), frame); code < 0)
        return failed("the encoder refused a frame", code);
    for (;;) {
        const int code = m_av.avcodec_receive_packet(m_codec.get(), m_packet.get());
        // EAGAIN means it wants another frame first, AVERROR_EOF that it is empty after the null
        // frame. Both are the normal end of the loop.
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF)
            return {};
        if (code < 0)
            return failed("the encoder failed", code);
        AVPacket& packet = *m_packet;
        // Looked up before rescaling, while the packet's time still counts in the hundredths used
        // as keys.
        if (const auto found = m_durations.find(packet.pts); found != m_durations.end()) {
            packet.duration = found->second;
            m_durations.erase(found);
        }
        packet.stream_index = m_stream->index;
        // Converts times and duration together: with a stream time base of 1/1000, a time of 250
        // becomes 2500.
        m_av.av_packet_rescale_ts(&packet, m_codec->time_base, m_stream->time_base);
        // Takes over the packet's data and leaves the packet blank, so the same one serves the
        // next round.
        if (const int muxed = m_av.av_interleaved_write_frame(m_muxer.get(), &packet); muxed < 0)
            return failed("a frame cannot be written", muxed);
    }
}

// Slides lasting 100, 250 and 100 get the times 0, 100 and 350, and leave m_time at 450.
Status VideoEncoder::add(const Picture& canvas, std::int64_t hundredths) {
    // The encoder may still refer to the previous slide's pixels. This gives the frame fresh
    // buffers in that case; without it the conversion below would paint over a slide not yet
    // encoded.
    if (const int code = m_av.av_frame_make_writable(m_frame.get()); code < 0)
        return failed("no memory for a frame", code);
    const std::uint8_t* source[] = {canvas.row(0)};
    const int sourceStride[] = {static_cast<int>(canvas.stride())};
    m_av.sws_scale(m_scale.get(), source, sourceStride, 0, canvas.height(), m_frame->data,
                   m_frame->linesize);
    m_frame->pts = m_time;
    m_frame->pkt_duration = hundredths;
    // Must be stored before send, which may hand back this very frame's packet.
    m_durations[m_time] = hundredths;
    m_time += hundredths;
    return send(m_frame.get());
}

// The encoder is drained first because the trailer ends the file and needs the times of all
// packets.
Status VideoEncoder::finish() {
    if (Status drained = send(nullptr); !drained)
        return drained;
    if (const int code = m_av.av_write_trailer(m_muxer.get()); code < 0)
        return failed("the index cannot be written", code);
    // Pushes out what is still buffered. A full disk may show up only now, so both error checks
    // come after it.
    m_av.avio_flush(m_muxer->pb);
    if (m_io.failure())
        return *m_io.failure();
    // Catches I/O errors that FFmpeg recorded without the file itself having reported a failure.
    if (m_muxer->pb->error < 0)
        return failed("the file cannot be written", m_muxer->pb->error);
    return {};
}

} // namespace

Status WriteVideo(const Presentation& presentation, const std::filesystem::path& path,
                  VideoFormat format, const ShowExportOptions& options,
                  const ExportProgress& progress) {
    return WriteVideo(presentation, path, format, videoCodecSettings(format), options, progress);
}

Status WriteVideo(const Presentation& presentation, const std::filesystem::path& path,
                  VideoFormat format, const VideoCodecSettings& settings,
                  const ShowExportOptions& options, const ExportProgress& progress) {
    if (presentation.isEmpty())
        return {};
    const ShowCanvas canvas = showCanvas(presentation, options.labels, true);
    if (canvas.width > MaxVideoSide || canvas.height > MaxVideoSide)
        return Error{"The video would be " + std::to_string(canvas.width) + " x " +
                     std::to_string(canvas.height) + " pixels, but " + formatName(format) +
                     " videos can be at most " + std::to_string(MaxVideoSide) +
                     " pixels wide and high. Make the largest slides smaller, or save the show "
                     "as an animated GIF."};
    // Checked before the file is touched, so a missing library leaves it as it was.
    const Result<const FfmpegLibrary*> loaded = ffmpegLibrary();
    if (!loaded)
        return loaded.error();
    const FfmpegLibrary& av = **loaded;
    // Failures reach the user as messages; the libraries' chatter would only clutter a terminal.
    av.av_log_set_level(AV_LOG_QUIET);
    auto created = AtomicFileWriter::create(path);
    if (!created)
        return created.error();
    // Created after the file it refers to, so on every return it is destroyed first.
    VideoEncoder encoder(av, *created, format, settings);
    if (Status opened = encoder.open(canvas.width, canvas.height); !opened)
        return opened;
    ShowFrames frames(presentation, canvas, options);
    const int count = frames.count();
    for (int i = 0; i < count; ++i) {
        auto frame = frames.frame(i);
        if (!frame)
            return frame.error();
        // The canvas is valid only until the next call of frame. That suffices, as add converts it
        // into the encoder's own frame before returning.
        if (Status added = encoder.add(**frame, frames.time(i)); !added)
            return added;
        if (progress)
            progress(i + 1, count);
    }
    if (Status finished = encoder.finish(); !finished)
        return finished;
    return created->commit();
}

} // namespace parvello
