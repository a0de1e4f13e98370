/*
 * Runs a cupsd with one cups-pdf queue and collects the PDF files it prints. The constructor does
 * the setup through start, where a failed check or tool leaves its reason in m_failure, so a test
 * asks failure() before printing. Jobs reach the daemon over a socket in the temporary folder, the
 * backend writes into the out folder, and waitForPdfs polls both that folder and the queue.
 */
#include "support/private_cups.h"

#include <QProcess>
#include <fstream>
#include <signal.h>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>

namespace parvello::test {

namespace {

namespace fs = std::filesystem;

// Backend is looked for but not started here: cupsd runs it for a queue whose device begins with
// cups-pdf:.
constexpr const char* Cupsd = "/usr/sbin/cupsd";
constexpr const char* Backend = "/usr/lib/cups/backend/cups-pdf";
constexpr const char* Driver = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

void write(const fs::path& path, const std::string& text) {
    std::ofstream(path) << text;
}

} // namespace

// The process id keeps test programs running at the same time apart: process 4711 gets the queue
// parvello-test-4711 and the file /etc/cups/cups-pdf-parvello-test-4711.conf. m_queue must stay
// declared before m_backendConfig, whose path is built from it.
PrivateCups::PrivateCups()
    : m_queue("parvello-test-" + std::to_string(::getpid())),
      // cups-pdf reads its settings for the device "cups-pdf:/NAME" from this file alone.
      m_backendConfig("/etc/cups/cups-pdf-" + m_queue + ".conf") {
    start();
}

// m_cupsd is null when start gave up before launching it. SIGTERM gets five seconds before SIGKILL
// follows, and all this happens before m_dir, the first member and so the last destroyed, deletes
// the daemon's files.
PrivateCups::~PrivateCups() {
    if (m_cupsd) {
        m_cupsd->terminate();
        if (!m_cupsd->waitForFinished(5000))
            m_cupsd->kill();
        m_cupsd->waitForFinished(2000);
    }
    // This file lies outside the temporary folder, so it has to be removed separately. The error
    // code keeps a failure from throwing out of the destructor.
    std::error_code ignored;
    fs::remove(m_backendConfig, ignored);
}

void PrivateCups::start() {
    // Checked before any settings are written, because the backend's file goes to /etc/cups.
    if (::geteuid() != 0) {
        m_failure = "cupsd and the cups-pdf backend need root";
        return;
    }
    for (const char* needed : {Cupsd, Backend, Driver, "/usr/sbin/lpadmin"})
        if (!fs::exists(needed)) {
            m_failure = std::string(needed) + " is not installed";
            return;
        }
    const fs::path root = m_dir.path();
    // Filters run as the unprivileged lp user and must reach the spool.
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    for (const char* folder : {"etc/ppd", "spool/tmp", "cache", "state", "log", "out", "backend"})
        fs::create_directories(root / folder);
    const std::string dir = root.string();
    // The one Listen line names a socket file, so the daemon needs no network port that a system
    // service may hold. With no authentication and all operations allowed, lpadmin and the print
    // jobs need no password.
    write(root / "etc" / "cupsd.conf",
          "Listen " + dir +
              "/cups.sock\n"
              "LogLevel info\n"
              "Browsing No\n"
              "WebInterface No\n"
              "DefaultAuthType None\n"
              "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
              "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
              "    Allow all\n  </Limit>\n</Policy>\n");
    // These paths must match the folders made above, and ErrorLog must match the file log() reads.
    write(root / "etc" / "cups-files.conf", "ServerRoot " + dir +
                                                "/etc\n"
                                                "RequestRoot " +
                                                dir +
                                                "/spool\n"
                                                "TempDir " +
                                                dir +
                                                "/spool/tmp\n"
                                                "CacheDir " +
                                                dir +
                                                "/cache\n"
                                                "StateDir " +
                                                dir +
                                                "/state\n"
                                                "Printcap " +
                                                dir +
                                                "/printcap\n"
                                                "ErrorLog " +
                                                dir +
                                                "/log/error_log\n"
                                                "AccessLog " +
                                                dir +
                                                "/log/access_log\n"
                                                "PageLog " +
                                                dir +
                                                "/log/page_log\n"
                                                "SystemGroup root\n"
                                                "Sandboxing relaxed\n");
    // Out and AnonDirName name the same folder, so a job lands where waitForPdfs looks whether or
    // not cups-pdf knows its user.
    write(m_backendConfig, "Out " + dir +
                               "/out\n"
                               "AnonDirName " +
                               dir +
                               "/out\n"
                               "Spool " +
                               dir +
                               "/backend\n"
                               "Log " +
                               dir +
                               "/log\n"
                               "Grp root\n");

    m_cupsd = std::make_unique<QProcess>();
    m_cupsd->setProgram(QString::fromLatin1(Cupsd));
    // -f keeps cupsd in the foreground; in the background it would no longer be the process that
    // m_cupsd can stop.
    m_cupsd->setArguments({QStringLiteral("-f"), QStringLiteral("-c"),
                           QString::fromStdString(dir + "/etc/cupsd.conf"), QStringLiteral("-s"),
                           QString::fromStdString(dir + "/etc/cups-files.conf")});
    // The service ends with the test program, even when the program dies.
    m_cupsd->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_cupsd->setProcessChannelMode(QProcess::ForwardedChannels);
    m_cupsd->start();
    const fs::path socket = root / "cups.sock";
    // 250 rounds of 20 ms give cupsd about five seconds to create its socket.
    for (int i = 0; i < 250 && !fs::exists(socket); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!fs::exists(socket)) {
        m_failure = "cupsd did not start: " + log();
        return;
    }
    ::setenv("CUPS_SERVER", socket.c_str(), 1);

    QProcess lpadmin;
    // lpadmin inherits CUPS_SERVER, set just above, and so adds the queue to this daemon. The name
    // after cups-pdf:/ has to match the one in m_backendConfig.
    lpadmin.start(QStringLiteral("/usr/sbin/lpadmin"),
                  {QStringLiteral("-p"), QString::fromStdString(m_queue), QStringLiteral("-E"),
                   QStringLiteral("-v"), QString::fromStdString("cups-pdf:/" + m_queue),
                   QStringLiteral("-P"), QString::fromLatin1(Driver)});
    if (!lpadmin.waitForFinished(20000) || lpadmin.exitCode() != 0)
        m_failure = "lpadmin failed: " + lpadmin.readAllStandardError().toStdString();
}

std::vector<fs::path> PrivateCups::waitForPdfs(std::size_t count, std::chrono::seconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    std::vector<fs::path> found;
    for (;;) {
        found.clear();
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(m_dir / "out", error))
            if (entry.path().extension() == ".pdf")
                found.push_back(entry.path());
        // lpstat runs only once enough files are there. With a count of 0 the wait ends as soon as
        // the queue is empty.
        if ((found.size() >= count && jobsDone()) || std::chrono::steady_clock::now() >= end)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // cups-pdf names the files after the jobs' titles; their times order them.
    std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
        return fs::last_write_time(a) < fs::last_write_time(b);
    });
    return found;
}

bool PrivateCups::jobsDone() const {
    // The file appears while Ghostscript writes it; the job ends when the backend is through.
    QProcess lpstat;
    lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-o"), QString::fromStdString(m_queue)});
    // A failed or slow lpstat counts as jobs still pending, so waitForPdfs goes on polling until
    // its deadline.
    return lpstat.waitForFinished(10000) && lpstat.exitCode() == 0 &&
           lpstat.readAllStandardOutput().trimmed().isEmpty();
}

std::string PrivateCups::log() const {
    // Without a log file the stream does not open and the result is empty.
    std::ifstream in(m_dir / "log" / "error_log");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace parvello::test
