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
    m_parts.clear();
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
