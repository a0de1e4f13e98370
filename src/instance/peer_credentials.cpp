/*
 * Compares the user id the kernel holds for the peer with this process's own; a failed or short
 * getsockopt answers false.
 */
#include "instance/peer_credentials.h"

#include <sys/socket.h>
#include <unistd.h>

namespace parvello {

bool peerIsCurrentUser(int socketDescriptor) {
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    if (::getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof credentials)
        return false;
    return credentials.uid == ::getuid();
}

} // namespace parvello
