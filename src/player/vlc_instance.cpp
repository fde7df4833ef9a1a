#include "player/vlc_instance.h"

#include <vlc/vlc.h>

#include <array>

namespace qiro::player {

namespace {
libvlc_instance_t *g_instance = nullptr;
} // namespace

bool VlcInstance::initialise()
{
    if (g_instance)
        return true;
    // Frames are drawn by the program itself, so libVLC needs no window system of its own;
    // the program writes no log, so neither does libVLC.
    const std::array<const char *, 6> arguments = {
        "--no-xlib", "--quiet", "--no-video-title-show", "--no-stats", "--no-osd", "--no-snapshot-preview",
    };
    g_instance = libvlc_new(static_cast<int>(arguments.size()), arguments.data());
    return g_instance != nullptr;
}

void VlcInstance::shutdown()
{
    if (g_instance) {
        libvlc_release(g_instance);
        g_instance = nullptr;
    }
}

libvlc_instance_t *VlcInstance::get()
{
    return g_instance;
}

} // namespace qiro::player
