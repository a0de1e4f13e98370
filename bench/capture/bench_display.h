#pragma once

// An X display for the capture benchmarks: $DISPLAY when set, else an own Xvfb of 1920 x 1080
// with the shared-memory extension (kept alive between clients), ended with the object.

#include "imaging/picture.h"

#include <string>
#include <sys/types.h>

namespace parvello::bench {

class BenchDisplay {
public:
    BenchDisplay();
    ~BenchDisplay();
    BenchDisplay(const BenchDisplay&) = delete;
    BenchDisplay& operator=(const BenchDisplay&) = delete;

    const std::string& name() const { return m_name; }
    // Makes `picture` the desktop's background (depth 24 screens only).
    void showOnRoot(const Picture& picture);

private:
    std::string m_name;
    pid_t m_server = -1;
};

} // namespace parvello::bench
