/*
 * Runs a check in place, or for root in a forked child whose exit status carries the boolean back.
 */
#include "as_other_user.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace parvello::test {

uid_t ordinaryUser() {
    return ::geteuid() == 0 ? kOtherUser : ::geteuid();
}

bool runAsOrdinaryUser(const std::function<bool()>& check) {
    if (::geteuid() != 0)
        return check();
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        // Groups and gid must change before setuid, which gives up the privilege needed to change
        // them.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0)
            ::_exit(2);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace parvello::test
