#pragma once

// A print service of the test's own: cupsd with its configuration, spool and socket in a
// temporary folder, and one queue whose cups-pdf backend writes the printed pages as PDF files
// into a folder the test reads. Programs in the test process reach it through CUPS_SERVER.
// cupsd and cups-pdf need root, as on CI; elsewhere the service says why it cannot start.

#include "support/temp_dir.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class QProcess;

namespace parvello::test {

class PrivateCups {
public:
    PrivateCups();
    ~PrivateCups();
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    // Empty when the service runs, else why it does not.
    const std::string& failure() const { return m_failure; }
    const std::string& queue() const { return m_queue; }
    // The value of CUPS_SERVER for programs the test starts.
    std::string server() const { return (m_dir / "cups.sock").string(); }

    // Waits until `count` PDF files have come out (they are written when a job completes) and
    // returns them, oldest first; fewer when the time runs out.
    std::vector<std::filesystem::path> waitForPdfs(std::size_t count, std::chrono::seconds timeout);

private:
    void start();
    std::string log() const;
    bool jobsDone() const;

    TempDir m_dir;
    std::string m_queue;
    std::filesystem::path m_backendConfig;
    std::unique_ptr<QProcess> m_cupsd;
    std::string m_failure;
};

} // namespace parvello::test
