#pragma once

#include <QByteArray>
#include <QList>

namespace qiro {

// Settings of Qt Quick's renderer and of the C library's allocator under which the program keeps
// less memory while every frame stays the same:
//  - the texture atlas of small pictures is 1024 x 512 instead of a size from the screen's (2048 x
//    1024 on a laptop): pictures that no longer fit get textures of their own;
//  - a picture's decoded pixels are let go of once they are in a texture;
//  - 2D content is drawn without a depth buffer (opaque parts back to front instead of sorted by
//    depth, as Qt draws on targets without one);
//  - with glibc, two malloc arenas instead of one per thread that allocates.
// Call first thing in main(), before the application object exists. A variable the environment
// already sets is left as it is, so a developer looking at a driver problem can still choose.
//
// The decoded pixels are not kept because the program has one window, keeps its scene graph while
// the window is hidden and never takes pixels back out of a picture that is on screen: a second
// window, a Canvas drawing a picture that an Image also shows (see CircleImage), or the renderer
// starting again after its graphics device was lost (a driver reset) would find them gone and draw
// that picture empty until it is loaded again.
void chooseLeanRendering();

// Hands what the process freed back to the system (glibc keeps freed memory for the process's
// next allocations, and a lesson's decoders free tens of megabytes of pictures when they stop).
// Elsewhere it does nothing. Takes a few milliseconds: call it away from the window's thread.
void returnFreedMemory();

// The variables chooseLeanRendering() set, taken out of the environment while one lives and put
// back after: programs started meanwhile (the browser a link opens, possibly a Qt program with
// several windows) get the environment the student's desktop gave us.
class LeanRenderingHidden
{
public:
    LeanRenderingHidden();
    ~LeanRenderingHidden();
    LeanRenderingHidden(const LeanRenderingHidden &) = delete;
    LeanRenderingHidden &operator=(const LeanRenderingHidden &) = delete;

    // The variables the program set itself (none until chooseLeanRendering()).
    [[nodiscard]] static QList<QByteArray> variablesSet();

private:
    QList<std::pair<QByteArray, QByteArray>> m_hidden;
};

} // namespace qiro
