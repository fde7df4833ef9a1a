#include "utilities/services.h"

namespace qiro {

namespace {
Services *g_current = nullptr;
} // namespace

Services::Services() : m_previous(g_current)
{
    g_current = this;
}

Services::~Services()
{
    // Parts are destroyed while this object is still the current one, so a part that reaches
    // for its neighbours on the way out (the settings store writing its last keys) finds them.
    // They are taken out of the map first: one that asks for a part while going (a request
    // ending as the HTTP client goes) gets a fresh one, which goes in the next round.
    while (!m_parts.empty()) {
        auto going = std::move(m_parts);
        m_parts.clear();
        going.clear();
    }
    if (g_current == this)
        g_current = m_previous;
}

Services &Services::current()
{
    if (!g_current) {
        // Never destroyed: it may be asked for until the very end of the process.
        static Services *const fallback = new Services;
        return *fallback;
    }
    return *g_current;
}

} // namespace qiro
