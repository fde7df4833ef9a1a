#include "app/routes.h"

#include <QtGlobal>

namespace qiro {

void Routes::reportMissing(const char *route)
{
    // Loud in every build: the tests and the views' warning checks catch it, a student's log shows it.
    qCritical("No screen is registered for the route %s: nothing opens.", route);
}

} // namespace qiro
