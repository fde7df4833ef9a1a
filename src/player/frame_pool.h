#pragma once

#include <QSize>
#include <QtGlobal>
#include <cstddef>
#include <mutex>
#include <vector>

namespace qiro::player::detail {

// One picture's memory: libVLC writes into it between lock and display, the user-interface
// thread reads it as a QImage afterwards. `refs` counts who holds it; a buffer is written only
// when nobody does, so a picture on screen is never overwritten (no tearing) and never copied.
struct FrameBuffer
{
    uchar *data = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
    quint64 generation = 0;
    int refs = 0;
};

class FramePool
{
public:
    FramePool() = default;
    FramePool(const FramePool &) = delete;
    FramePool &operator=(const FramePool &) = delete;
    ~FramePool();

    // libVLC's format callback: decode at the picture's display size, capped, as BGRA (RV32).
    // The size libVLC proposes is that of its padded decoding buffers, and whatever is asked
    // for is what the picture gets scaled to, so the caller passes the track's own size.
    unsigned setup(QSize display, char *chroma, unsigned *width, unsigned *height, unsigned *pitches,
                   unsigned *lines);

    // libVLC's cleanup callback: the video output ends. Buffers still shown stay until released.
    void cleanup();

    void *lock(void **planes);

    // libVLC's display callback. True when the picture is newly waiting for the window.
    bool display(void *picture);

    // The newest displayed picture, with one reference for the caller; null when none waits.
    FrameBuffer *take();

    void unref(FrameBuffer *buffer);

private:
    void unrefLocked(FrameBuffer *buffer);
    void dropFreeBuffers();

    std::mutex m_mutex;
    std::vector<FrameBuffer *> m_all;
    std::vector<FrameBuffer *> m_free;
    FrameBuffer *m_locked = nullptr;
    FrameBuffer *m_published = nullptr;
    quint64 m_generation = 0;
    int m_width = 0;
    int m_height = 0;
    int m_pitch = 0;
    std::size_t m_bytes = 0;
};

} // namespace qiro::player::detail
