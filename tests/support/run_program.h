#pragma once

// Runs a program (qpdf, pdftotext, the tool under test...) from an argument list, without a
// shell, and collects what it printed.

#include <string>
#include <vector>

namespace parvello::test {

struct ProgramRun {
    int exitCode = -1; // -1 when it could not start or did not exit normally
    std::string out;
    std::string err;
};

ProgramRun runProgram(const std::vector<std::string>& argv);

} // namespace parvello::test
