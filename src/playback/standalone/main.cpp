// parvello-play: plays a presentation file, or itself when a presentation is appended to it.

#include "playback/standalone/player_app.h"

#include <cstdio>

int main(int argc, char** argv) {
    using namespace parvello::play;
    const auto file = presentationToPlay(argc, argv, "/proc/self/exe");
    if (!file)
        return 0;
    auto display = X11Display::connect();
    if (!display) {
        std::fprintf(stderr, "parvello-play: %s\n", display.error().message.c_str());
        return 1;
    }
    PlayerWindow window(**display);
    PlayerApp player(**display, window);
    if (!player.load(file->path, file->name))
        return 1;
    return player.run();
}
