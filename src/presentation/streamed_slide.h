#pragma once

// Adding a picture that will be shrunk from its rows as the decoder gives them.

#include "imaging/codec.h"
#include "imaging/ops/resample_stream.h"
#include "imaging/ops/row_handoff.h"
#include "presentation/add_slide.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace parvello {

// Makes a picture's slide and thumbnail from its rows, when the picture will be shrunk: a huge
// picture is then never held whole, only the few rows the filters' windows need. The pixels are
// those the whole-picture path gives. Pass it as DecodeOptions::rows.
class StreamedSlide : public RowReceiver {
public:
    explicit StreamedSlide(const AddSlideSettings& settings) : m_settings(settings) {}

    // Whether the decoder gave the rows here, so that finish() has the slide.
    bool started() const { return m_slide.has_value(); }

    // Accepts the rows of a picture that will be shrunk.
    bool start(const PictureShape& shape) override;
    void row(const std::uint8_t* pixels) override;

    // The slide, once the decoder has given every row.
    Result<PreparedSlide> finish();

private:
    const AddSlideSettings& m_settings;
    PictureShape m_shape;
    std::optional<ResampleStream> m_slide;
    std::optional<ResampleStream> m_thumbnail;
    std::vector<std::uint8_t> m_rgb;
    // Last, so that it is gone before the streams it feeds.
    std::unique_ptr<RowHandoff> m_handoff;
};

} // namespace parvello
