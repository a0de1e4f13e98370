#pragma once

// Permission tests mean nothing to root, who may write anywhere; run as root, the check runs in a
// child process that has become an ordinary user (nobody) first.

#include <functional>
#include <sys/types.h>

namespace parvello::test {

inline constexpr uid_t kOtherUser = 65534;

// True when `check` returned true, run as the current user or, for root, as kOtherUser.
bool runAsOrdinaryUser(const std::function<bool()>& check);

// The user that runAsOrdinaryUser runs as; files it must own are given to it with chown.
uid_t ordinaryUser();

} // namespace parvello::test
