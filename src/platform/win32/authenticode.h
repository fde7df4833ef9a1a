#pragma once

// Plain C++ and Win32 only: no Qt header may be included here or in authenticode.cpp, so that the
// file can be compiled for Windows on its own.

#include "platform/installer_trust.h"

#include <string>
#include <vector>

namespace qiro::win32 {

// Verifies the Authenticode signature of the file at `path` (a native path) against the machine's
// trusted roots, with revocation checked for every certificate of the chain below the root, and
// then pins the publisher: the SHA-256 digest of the signing certificate's SubjectPublicKeyInfo,
// or of its issuer's, must be one of `pins`. With no pins, nothing is trusted.
[[nodiscard]] InstallerVerdict verifyAuthenticode(const std::wstring &path,
                                                  const std::vector<Sha256Digest> &pins);

} // namespace qiro::win32
