#pragma once

struct libvlc_instance_t;

namespace qiro::player {

// The one libVLC instance of the process, made at start-up; every lesson player uses it.
class VlcInstance
{
public:
    // Creates the instance. False when libVLC or its plugins cannot be loaded: lessons then
    // show no video, and nothing else is affected.
    static bool initialise();
    // Releases the instance at the end of the process.
    static void shutdown();
    [[nodiscard]] static libvlc_instance_t *get();
};

} // namespace qiro::player
