// Reading the 1920 x 1080 screen: through shared memory against the plain image request, into a
// reused picture and into a fresh one, and the pixel conversion alone.
//
//   parvello_bench_capture_grab [benchmark flags]     (starts its own Xvfb unless $DISPLAY is set)

#include "bench_display.h"
#include "platform/x11/pixel_layout.h"
#include "platform/x11/shm_segment.h"
#include "platform/x11/x11_screen_grabber.h"
#include "screenshot.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

using namespace parvello;
using x11::X11ScreenGrabber;

namespace {

// The display is opened at the first call and shared by the benchmarks after it. The comma
// expression gives the second static a value to initialise, so the picture is painted once, after
// the display exists and before a caller gets its name.
bench::BenchDisplay& display() {
    static bench::BenchDisplay instance;
    static const bool shown = (instance.showOnRoot(bench::makeScreenshot()), true);
    (void)shown;
    return instance;
}

std::unique_ptr<X11ScreenGrabber> open(X11ScreenGrabber::Transfer transfer) {
    auto grabber = X11ScreenGrabber::open(display().name(), transfer);
    // A grabber that opened with another transfer than the one asked for counts as unavailable.
    // Otherwise a plain grab could be timed under the shared-memory name.
    if (!grabber || (*grabber)->transfer() != transfer)
        return nullptr;
    return std::move(*grabber);
}

constexpr ScreenArea Screen{0, 0, 1920, 1080};

// The picture lives outside the loop, so passes after the first write into one that already has
// the right size. The difference from grabFresh is the price of new memory.
void grabInto(benchmark::State& state, X11ScreenGrabber::Transfer transfer) {
    auto grabber = open(transfer);
    if (!grabber)
        return state.SkipWithError("this transfer is not available");
    Picture picture;
    for (auto _ : state) {
        if (!grabber->grabArea(Screen, picture))
            return state.SkipWithError("grab failed");
        benchmark::DoNotOptimize(picture.bytes().data());
    }
}

void grabFresh(benchmark::State& state, X11ScreenGrabber::Transfer transfer) {
    auto grabber = open(transfer);
    if (!grabber)
        return state.SkipWithError("this transfer is not available");
    for (auto _ : state) {
        // Made and destroyed inside the timed loop, so both getting the memory and giving it back
        // are counted.
        Picture picture;
        if (!grabber->grabArea(Screen, picture))
            return state.SkipWithError("grab failed");
        benchmark::DoNotOptimize(picture.bytes().data());
    }
}

void sharedReused(benchmark::State& state) {
    grabInto(state, X11ScreenGrabber::Transfer::SharedMemory);
}
void plainReused(benchmark::State& state) {
    grabInto(state, X11ScreenGrabber::Transfer::Plain);
}
void sharedFresh(benchmark::State& state) {
    grabFresh(state, X11ScreenGrabber::Transfer::SharedMemory);
}
void plainFresh(benchmark::State& state) {
    grabFresh(state, X11ScreenGrabber::Transfer::Plain);
}

// The transfer alone, without converting the pixels: what the server and the socket cost.
void rawShared(benchmark::State& state) {
    auto connection = x11::XcbConnection::open(display().name());
    // Four bytes for each pixel of the screen: 1920 x 1080 x 4 = 8,294,400 bytes, the size of the
    // whole image the server writes.
    auto segment = x11::ShmSegment::attach(**connection, 1920u * 1080u * 4u);
    if (!segment)
        return state.SkipWithError(segment.error().message.c_str());
    xcb_connection_t* c = (*connection)->get();
    for (auto _ : state) {
        // The reply carries no pixels; its arrival tells that the server has finished writing them
        // into the segment. Waiting for it makes each pass one complete transfer. The reply is
        // allocated by xcb and belongs to the caller, hence the free.
        free(xcb_shm_get_image_reply(c,
                                     xcb_shm_get_image(c, (*connection)->root(), 0, 0, 1920, 1080,
                                                       ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                                       (*segment)->id(), 0),
                                     nullptr));
        benchmark::DoNotOptimize((*segment)->data()[0]);
    }
    segment->reset();
}

void rawPlain(benchmark::State& state) {
    auto connection = x11::XcbConnection::open(display().name());
    xcb_connection_t* c = (*connection)->get();
    for (auto _ : state) {
        // Here the pixels travel inside the reply, so every pass also pays for allocating, filling
        // and freeing about 8 MB on the client's side.
        xcb_get_image_reply_t* reply =
            xcb_get_image_reply(c,
                                xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, (*connection)->root(),
                                              0, 0, 1920, 1080, ~0u),
                                nullptr);
        benchmark::DoNotOptimize(xcb_get_image_data(reply)[0]);
        free(reply);
    }
}

// The server's BGRX to our RGB, which every grab pays on top of the transfer.
void conversionOnly(benchmark::State& state) {
    // Filled once before the loop, so only the conversion is timed. Neither this benchmark nor its
    // picture needs the display.
    const std::vector<std::uint8_t> server(1920u * 1080u * 4u, 0x5A);
    Picture picture;
    for (auto _ : state) {
        x11::convertToRgb24(server.data(), 1920, 1080, {}, picture);
        benchmark::DoNotOptimize(picture.bytes().data());
    }
}

} // namespace

// Timed without UseRealTime, so the number of passes follows this process's processor time. What
// the server spends copying shows in the wall time, not in the CPU column; compare transfers by
// wall time.
BENCHMARK(rawShared)->Unit(benchmark::kMillisecond);
BENCHMARK(rawPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(sharedReused)->Unit(benchmark::kMillisecond);
BENCHMARK(plainReused)->Unit(benchmark::kMillisecond);
BENCHMARK(sharedFresh)->Unit(benchmark::kMillisecond);
BENCHMARK(plainFresh)->Unit(benchmark::kMillisecond);
BENCHMARK(conversionOnly)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
