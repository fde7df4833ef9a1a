#include "platform/lean_rendering.h"

#include <QtGlobal>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace qiro {

namespace {

// What the program set; written once before any thread starts, read on the user-interface thread.
QList<QByteArray> &setByUs()
{
    static QList<QByteArray> names;
    return names;
}

void setUnlessSet(const char *name, const char *value)
{
    if (qEnvironmentVariableIsSet(name))
        return;
    qputenv(name, value);
    setByUs().append(name);
}

} // namespace

void chooseLeanRendering()
{
    // Measured at the main screen of a 1,000-course catalogue (bench/README.md): the atlas about
    // 3 MB, the pictures' decoded copies about 8 MB, the depth buffer about 3 MB.
    setUnlessSet("QSG_ATLAS_WIDTH", "1024");
    setUnlessSet("QSG_ATLAS_HEIGHT", "512");
    setUnlessSet("QSG_TRANSIENT_IMAGES", "1");
    setUnlessSet("QSG_NO_DEPTH_BUFFER", "1");
#if defined(__GLIBC__)
    // glibc gives every thread that allocates an arena of its own (up to eight per core), each
    // keeping what its thread freed; the renderer's, network and picture threads allocate little
    // at once, so two arenas are enough for them. About 3.5 MB.
    if (!qEnvironmentVariableIsSet("MALLOC_ARENA_MAX"))
        mallopt(M_ARENA_MAX, 2);
#endif
}

void returnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

LeanRenderingHidden::LeanRenderingHidden()
{
    for (const QByteArray &name : std::as_const(setByUs())) {
        if (!qEnvironmentVariableIsSet(name.constData()))
            continue;
        m_hidden.append({name, qgetenv(name.constData())});
        qunsetenv(name.constData());
    }
}

LeanRenderingHidden::~LeanRenderingHidden()
{
    for (const auto &[name, value] : std::as_const(m_hidden))
        qputenv(name.constData(), value);
}

QList<QByteArray> LeanRenderingHidden::variablesSet()
{
    return setByUs();
}

} // namespace qiro
