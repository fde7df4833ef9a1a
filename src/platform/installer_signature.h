#pragma once

#include <QString>

namespace qiro {

// Whether the downloaded installer may be handed to the system. On Windows its Authenticode
// signature must verify (WinVerifyTrust); elsewhere the system has no such check and the
// installer is not something it would run, so it is handed over as it is.
[[nodiscard]] bool installerSignatureTrusted(const QString &path);

} // namespace qiro
