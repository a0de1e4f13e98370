#pragma once

// Recorded steps become slides through the ordinary add path (sizes, thumbnail, store) on a
// thread of their own, in order, so that a storm of clicks never holds up the window: the
// marker is drawn and the slide made there, and only the append runs on the window's thread,
// once no long operation is working through the list.

#include "capture/steps_recording.h"
#include "presentation/add_slide.h"

#include <QObject>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

class QTimer;

namespace parvello {

class SlideListModel;

class StepSlides : public QObject {
    Q_OBJECT
public:
    StepSlides(SlideListModel& model, std::function<AddSlideSettings()> settings,
               std::function<Rgb()> markerColour, std::function<bool()> listBusy,
               QObject* parent = nullptr);
    ~StepSlides() override;

    void add(RecordedStep step);
    // A step's new label, by its number: the last step added, whether it is a slide yet or not.
    // A label the user has changed meanwhile stays.
    void relabel(int number, const std::string& label);
    // Steps handed over that are not slides yet.
    int waiting() const { return m_waiting; }

signals:
    void slideAdded(int row);
    void failed(const QString& message);
    void waitingChanged(int waiting);

private:
    struct Job {
        RecordedStep step;
        AddSlideSettings settings;
        Rgb colour;
    };
    struct Ready {
        int number = 0;
        Result<PreparedSlide> slide;
    };
    struct Appended {
        int number = 0;
        int row = 0;
        std::string label;
    };
    struct Relabel {
        int number = 0;
        std::string label;
    };
    void run();
    void appendReady();

    SlideListModel& m_model;
    std::function<AddSlideSettings()> m_settings;
    std::function<Rgb()> m_markerColour;
    std::function<bool()> m_listBusy;
    QTimer* m_retry;
    int m_waiting = 0;
    std::deque<Ready> m_ready;
    // A new label for the last step, on its way to the list or in it, and the step that went
    // in last.
    std::optional<Relabel> m_relabel;
    std::optional<Appended> m_appended;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_ending = false;
    std::thread m_thread;
};

} // namespace parvello
