#include "player/frame_pool.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace qiro::player::detail {

namespace {

// The largest picture decoded. Larger sources are scaled down by libVLC on the way in, keeping
// their aspect: full-screen on a common screen needs no more, and a 4K source would otherwise
// cost 33 MB a buffer.
constexpr unsigned kMaxWidth = 1920;
constexpr unsigned kMaxHeight = 1080;
// libVLC's converters and decoders assume pitches and line counts in multiples of 32.
constexpr unsigned kAlignment = 32;

unsigned alignUp(unsigned value)
{
    return (value + kAlignment - 1) / kAlignment * kAlignment;
}

std::size_t alignTo64(std::size_t bytes)
{
    return (bytes + 63) / 64 * 64;
}

void destroy(FrameBuffer *buffer)
{
    std::free(buffer->data);
    delete buffer;
}

} // namespace

FramePool::~FramePool()
{
    for (FrameBuffer *buffer : m_all)
        destroy(buffer);
}

unsigned FramePool::setup(QSize display, char *chroma, unsigned *width, unsigned *height, unsigned *pitches,
                          unsigned *lines)
{
    if (display.isEmpty())
        display = QSize(int(*width), int(*height));
    unsigned w = unsigned(display.width());
    unsigned h = unsigned(display.height());
    if (w == 0 || h == 0)
        return 0;
    if (w > kMaxWidth || h > kMaxHeight) {
        const double scale = std::min(double(kMaxWidth) / w, double(kMaxHeight) / h);
        w = std::max(2U, unsigned(std::lround(w * scale)) & ~1U);
        h = std::max(2U, unsigned(std::lround(h * scale)) & ~1U);
    }
    std::memcpy(chroma, "RV32", 4);
    *width = w;
    *height = h;
    pitches[0] = alignUp(w * 4);
    lines[0] = alignUp(h);

    const std::lock_guard lock(m_mutex);
    ++m_generation;
    m_width = int(w);
    m_height = int(h);
    m_pitch = int(pitches[0]);
    m_bytes = std::size_t(pitches[0]) * lines[0];
    dropFreeBuffers();
    // libVLC in this version copies each picture into our memory, so one buffer is written
    // at a time; the rest of the pool is what the window still shows.
    return 3;
}

void FramePool::cleanup()
{
    const std::lock_guard lock(m_mutex);
    ++m_generation;
    if (m_locked) {
        unrefLocked(m_locked);
        m_locked = nullptr;
    }
    dropFreeBuffers();
}

void *FramePool::lock(void **planes)
{
    const std::lock_guard lock(m_mutex);
    // A picture locked but never displayed (dropped as late) is given back.
    if (m_locked)
        unrefLocked(m_locked);
    FrameBuffer *buffer = nullptr;
    if (!m_free.empty()) {
        buffer = m_free.back();
        m_free.pop_back();
    } else {
        buffer = new FrameBuffer;
        buffer->data = static_cast<uchar *>(std::aligned_alloc(64, alignTo64(m_bytes)));
        buffer->width = m_width;
        buffer->height = m_height;
        buffer->pitch = m_pitch;
        buffer->generation = m_generation;
        m_all.push_back(buffer);
    }
    buffer->refs = 1;
    m_locked = buffer;
    planes[0] = buffer->data;
    return buffer;
}

bool FramePool::display(void *picture)
{
    auto *buffer = static_cast<FrameBuffer *>(picture);
    const std::lock_guard lock(m_mutex);
    if (buffer == m_locked) {
        m_locked = nullptr; // its reference passes to the published slot
    } else if (std::find(m_all.begin(), m_all.end(), buffer) != m_all.end() && buffer->refs > 0) {
        ++buffer->refs; // the same picture shown again
    } else {
        return false;
    }
    if (m_published)
        unrefLocked(m_published);
    m_published = buffer;
    return true;
}

FrameBuffer *FramePool::take()
{
    const std::lock_guard lock(m_mutex);
    return std::exchange(m_published, nullptr);
}

void FramePool::unref(FrameBuffer *buffer)
{
    const std::lock_guard lock(m_mutex);
    unrefLocked(buffer);
}

void FramePool::unrefLocked(FrameBuffer *buffer)
{
    if (--buffer->refs > 0)
        return;
    if (buffer->generation == m_generation) {
        m_free.push_back(buffer);
    } else {
        m_all.erase(std::remove(m_all.begin(), m_all.end(), buffer), m_all.end());
        destroy(buffer);
    }
}

void FramePool::dropFreeBuffers()
{
    for (FrameBuffer *buffer : m_free) {
        m_all.erase(std::remove(m_all.begin(), m_all.end(), buffer), m_all.end());
        destroy(buffer);
    }
    m_free.clear();
}

} // namespace qiro::player::detail
