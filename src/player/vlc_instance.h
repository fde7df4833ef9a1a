#pragma once

#include <functional>

struct libvlc_instance_t;

namespace qiro::player {

// The one libVLC instance of the process, made at start-up; every lesson player uses it.
class VlcInstance
{
public:
    // Creates the instance. False when libVLC or its plugins cannot be loaded: lessons then
    // show no video, and nothing else is affected.
    static bool initialise();
    // The same on a thread of its own: loading libVLC's plugins takes a few hundred
    // milliseconds, which the first picture of the window must not wait for. `get()` waits for
    // it if a player is wanted before it is done.
    static void initialiseInBackground();
    // Waits for the players still being released, then releases the instance at the end of the
    // process.
    static void shutdown();
    [[nodiscard]] static libvlc_instance_t *get();

    // Runs libVLC work that can block (stopping and freeing a player) off the user-interface
    // thread. Works run one after another.
    static void runInBackground(std::function<void()> work);
    // Waits until every such work has finished and its thread has ended.
    static void waitForBackgroundWork();
};

} // namespace qiro::player
