#pragma once

// Computes effect previews on a thread of its own, on the picture as the dialog shows it (shrunk
// to fit when it is big). Requests replace each other: when the user moves a control faster than
// the effect runs, only the latest request is computed, and each result is handed back on the
// interface thread with the number of its request.

#include "editor/commands/effect_choice.h"
#include "editor/commands/effect_preview_scale.h"
#include "imaging/ops/fft_filter.h"
#include "imaging/picture.h"

#include <QObject>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace parvello {

struct PreviewResult {
    std::uint64_t request = 0;
    Picture picture;
    // The FFT spectrum, when this request analysed a new source for the FFT page.
    std::optional<Picture> spectrum;
    std::string error;
};

class PreviewWorker : public QObject {
    Q_OBJECT
public:
    explicit PreviewWorker(QObject* parent = nullptr);
    ~PreviewWorker() override;

    // `choice` as it applies to the whole picture of fullWidth x fullHeight, shown as `shown`.
    // Returns the request's number; results of older requests may still arrive.
    std::uint64_t request(std::shared_ptr<const PreviewPicture> shown, int fullWidth,
                          int fullHeight, const EffectChoice& choice);

signals:
    void finished(const parvello::PreviewResult& result);

private:
    struct Job {
        std::uint64_t number = 0;
        std::shared_ptr<const PreviewPicture> shown;
        int fullWidth = 0;
        int fullHeight = 0;
        EffectChoice choice;
    };
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<Job> m_pending;
    std::uint64_t m_lastNumber = 0;
    bool m_stopping = false;
    // Owned by the thread: the FFT of the last source and the reused output picture.
    FftFilter m_fft;
    std::shared_ptr<const PreviewPicture> m_analysedSource;
    Picture m_output;
    std::thread m_thread;
};

} // namespace parvello

Q_DECLARE_METATYPE(parvello::PreviewResult)
