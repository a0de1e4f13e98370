// FFmpeg's libraries are opened by soname when a video is written, and the programs do not link
// them: what the user is told when one is missing, and what the programs need to start.

#include "playback/video/ffmpeg_library.h"
#include "support/run_program.h"

#include <gtest/gtest.h>
#include <sstream>

namespace parvello {
namespace {

TEST(FfmpegLibrary, TheLibrariesTheHeadersDescribeOpenWithEveryFunction) {
    const Result<FfmpegLibrary> av = loadFfmpeg(compiledFfmpegSonames());
    ASSERT_TRUE(av.ok()) << av.error().message;
    // One handle for each of libavcodec, libavformat, libswscale and libavutil; the functions
    // checked below come from all four.
    EXPECT_EQ(av->handles.size(), 4u);
    EXPECT_NE(av->av_malloc, nullptr);
    EXPECT_NE(av->sws_scale, nullptr);
    EXPECT_NE(av->avcodec_send_frame, nullptr);
    EXPECT_NE(av->avio_flush, nullptr);
    EXPECT_EQ(compiledFfmpegSonames().avcodec,
              "libavcodec.so." + std::to_string(LIBAVCODEC_VERSION_MAJOR));
}

// `library` points to the member of FfmpegSonames that the case replaces with `soname`. Each
// string in `said` must occur somewhere in the error message.
struct MissingCase {
    const char* what;
    std::string FfmpegSonames::*library;
    const char* soname;
    std::vector<std::string> said;
};

TEST(FfmpegLibrary, AMissingLibraryOrFunctionIsNamedWithItsPackage) {
    // zlib is a real library that lacks every FFmpeg function.
    const MissingCase cases[] = {
        {"no such libavcodec",
         &FfmpegSonames::avcodec,
         "libavcodec.so.999",
         {"Video export needs FFmpeg's libavcodec (libavcodec.so.999): install libavcodec999.",
          "libavcodec.so.999: cannot open shared object file"}},
        {"no such libavutil",
         &FfmpegSonames::avutil,
         "libavutil.so.999",
         {"FFmpeg's libavutil (libavutil.so.999): install libavutil999."}},
        {"a library without the functions",
         &FfmpegSonames::swscale,
         "libz.so.1",
         {"FFmpeg's libswscale (libz.so.1) with its function sws_getContext, which the installed "
          "one lacks: reinstall libz1."}},
    };
    for (const MissingCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts again from the sonames that work, so exactly one library is wrong and
        // the message can only be about that one.
        FfmpegSonames sonames = compiledFfmpegSonames();
        // The dot binds more tightly than .*, so this picks the member that c.library points to
        // and overwrites it.
        sonames.*c.library = c.soname;
        const Result<FfmpegLibrary> av = loadFfmpeg(sonames);
        ASSERT_FALSE(av.ok());
        for (const std::string& part : c.said)
            EXPECT_NE(av.error().message.find(part), std::string::npos) << av.error().message;
    }
}

// The file names ldd lists for a program: everything it loads before main().
std::vector<std::string> loadedAtStart(const std::string& program) {
    const test::ProgramRun run = test::runProgram({"ldd", program});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> names;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        // The first word of a line is a bare name or a full path, as for the dynamic loader.
        // Without a slash rfind() gives npos, and npos + 1 wraps to 0, which keeps the whole name.
        if (std::string name; words >> name)
            names.push_back(name.substr(name.rfind('/') + 1));
    }
    return names;
}

// ldd also lists what the libraries themselves need, so an indirect link to FFmpeg fails this test
// too.
TEST(FfmpegLibrary, TheProgramsStartWithoutFfmpeg) {
    std::vector<std::string> programs = {PARVELLO_TOOL};
#ifdef PARVELLO_DESIGNER
    programs.push_back(PARVELLO_DESIGNER);
#endif
    for (const std::string& program : programs) {
        SCOPED_TRACE(program);
        const std::vector<std::string> libraries = loadedAtStart(program);
        // An empty list would pass the loop below without checking anything.
        ASSERT_FALSE(libraries.empty());
        // rfind() with position 0 can match only at the start, so this is a test for a prefix. The
        // dot at its end closes the name, and any version after it is caught.
        for (const std::string& library : libraries)
            for (const char* ffmpeg : {"libavcodec.", "libavformat.", "libswscale.", "libavutil."})
                EXPECT_NE(library.rfind(ffmpeg, 0), 0u) << library;
    }
}

} // namespace
} // namespace parvello
