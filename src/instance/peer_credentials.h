#pragma once

namespace parvello {

// True when the process at the other end of the connected local socket runs as the same user
// as this one. The socket's folder and mode already keep other users out; this is the last
// word, since a socket's mode is not honoured everywhere.
bool peerIsCurrentUser(int socketDescriptor);

} // namespace parvello
