#pragma once

#include <QString>

namespace qiro {

// Development and tests point the client at a stand-in service through the environment:
// QIRO_API_URL, QIRO_EXTRA_CA_CERTS and QIRO_MTN_LANDING_HOST. A build honours them only when it
// was configured with QIRO_DEVELOPMENT_OVERRIDES; the program that is shipped ignores them, so
// nothing in a student's environment can send the token elsewhere or add a trusted root.
[[nodiscard]] bool developmentOverridesAllowed();

// Each takes whether overrides are allowed (developmentOverridesAllowed() in the program) and the
// variable's value, and gives what the program uses.

// The REST API's base URL: the override only when it is an https URL, else the built-in one.
[[nodiscard]] QString apiBaseUrl(bool overridesAllowed, const QString &fromEnvironment);
// The MTN landing page's host[:port]: the override ("host[:port]" or "https://host[:port]"), else
// the built-in one.
[[nodiscard]] QString mtnLandingHost(bool overridesAllowed, const QString &fromEnvironment);
// The PEM file of extra trusted roots, "" for none.
[[nodiscard]] QString extraRootsFile(bool overridesAllowed, const QString &fromEnvironment);

} // namespace qiro
