#pragma once

#include <QString>

namespace qiro {

// The application's own version number; the service's "App_Version" is compared with it.
extern const int kAppVersion;

// Base URL of the REST API, ending in "/api". Paths are appended to it directly.
// Fixed at build time; in a development build an https QIRO_API_URL in the environment replaces
// it (see utilities/development_overrides.h).
[[nodiscard]] const QString &kQiroRestFulApiURL();

// Replaces the base URL for the rest of the process (tests point it at their own server).
void setQiroRestFulApiURL(const QString &url);

// The current access token, shared by the whole process; "" until something copies the
// stored token into it. Writing it never touches the settings store.
[[nodiscard]] QString &authToken();

// Deployment settings that screens show or dial.
// The host (and port) of the MTN landing page, always fetched over https. Wherever QIRO_API_URL
// is read, QIRO_MTN_LANDING_HOST ("host[:port]" or "https://host[:port]") replaces it too, so
// that development and tests can reach a stand-in.
[[nodiscard]] QString kMtnLandingHost();
[[nodiscard]] QString kUrlSchemeAuthority();
[[nodiscard]] QString kAdsShortNumber();
[[nodiscard]] QString kSupportPhone1();
[[nodiscard]] QString kSupportPhone2();
[[nodiscard]] QString kSupportPhone3();
[[nodiscard]] QString kSupportEmail();

} // namespace qiro
