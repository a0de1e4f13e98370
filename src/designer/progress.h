#pragma once

// Drives the designer's progress bar through a long operation: range 1 to n, position k for the
// k-th item, back to 0 at the end; a single item shows the bar busy instead. Each step lets the
// window repaint and take input.

class QProgressBar;

namespace parvello {

class Progress {
public:
    explicit Progress(QProgressBar* bar) : m_bar(bar) {}

    void start(int count);
    void step(int position);
    void finish();

private:
    QProgressBar* m_bar;
};

// Resets the bar however the operation ends.
class ProgressScope {
public:
    explicit ProgressScope(Progress& progress) : m_progress(progress) {}
    ~ProgressScope() { m_progress.finish(); }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

private:
    Progress& m_progress;
};

} // namespace parvello
