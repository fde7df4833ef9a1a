#include "player/vlc_instance.h"

#include <QThreadPool>
#include <array>
#include <future>
#include <memory>
#include <vlc/vlc.h>

namespace qiro::player {

namespace {

libvlc_instance_t *g_instance = nullptr;
std::future<libvlc_instance_t *> g_starting;

libvlc_instance_t *createInstance()
{
    // Frames are drawn by the program itself, so libVLC needs no window system of its own;
    // the program writes no log, so neither does libVLC.
    const std::array<const char *, 6> arguments = {
        "--no-xlib", "--quiet", "--no-video-title-show", "--no-stats", "--no-osd", "--no-snapshot-preview",
    };
    return libvlc_new(static_cast<int>(arguments.size()), arguments.data());
}

// Takes the instance made in the background, once it is there.
void collectStarted()
{
    if (g_starting.valid())
        g_instance = g_starting.get();
}

QThreadPool &backgroundPool()
{
    // One thread: releases are rare (one a closed lesson screen) and need no parallelism, and
    // one at a time keeps libVLC's teardown simple. An idle thread ends after a few seconds.
    static QThreadPool *pool = [] {
        auto *made = new QThreadPool;
        made->setMaxThreadCount(1);
        made->setExpiryTimeout(5000);
        return made;
    }();
    return *pool;
}

} // namespace

bool VlcInstance::initialise()
{
    collectStarted();
    if (!g_instance)
        g_instance = createInstance();
    return g_instance != nullptr;
}

void VlcInstance::initialiseInBackground()
{
    if (g_instance || g_starting.valid())
        return;
    g_starting = std::async(std::launch::async, createInstance);
}

void VlcInstance::shutdown()
{
    collectStarted();
    waitForBackgroundWork();
    if (g_instance) {
        libvlc_release(g_instance);
        g_instance = nullptr;
    }
}

libvlc_instance_t *VlcInstance::get()
{
    collectStarted();
    return g_instance;
}

void VlcInstance::runInBackground(std::function<void()> work)
{
    backgroundPool().start(std::move(work));
}

void VlcInstance::waitForBackgroundWork()
{
    backgroundPool().waitForDone();
}

} // namespace qiro::player
