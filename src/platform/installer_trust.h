#pragma once

// Plain C++ on purpose (no Qt): the Win32 signature check under platform/win32 builds on it, and
// that code compiles without Qt.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qiro {

// What the check of a downloaded installer found. Only Trusted lets it be handed to the system.
enum class InstallerVerdict
{
    Trusted,
    // No signature, a broken one, or one the machine does not trust.
    Untrusted,
    // A valid signature, but neither the signing certificate's key nor its issuer's is one of ours.
    PublisherNotPinned,
    // The build names no publisher (or names it wrongly): nothing can be trusted.
    NoPublisherConfigured,
    // A certificate of the signature's chain has been revoked.
    Revoked,
    // Whether a certificate was revoked could not be learnt (typically: no connection).
    RevocationUnchecked,
    // This system's copy of the program is updated through its package manager, which checks
    // what it installs; no downloaded installer is handed to the system here.
    UpdatedByPackageManager,
};

// A SHA-256 digest: of a certificate's DER-encoded SubjectPublicKeyInfo, here.
using Sha256Digest = std::array<unsigned char, 32>;

// The publisher pins of a deployment setting: SHA-256 digests written in hexadecimal (either
// case, optionally with ":" between every two digits, as certificate tools print them), separated
// by ";", "," or white space. Nothing when any entry is not exactly such a digest: a setting that
// is partly wrong is wrong, and the caller trusts no installer. An empty text is an empty list.
[[nodiscard]] std::optional<std::vector<Sha256Digest>> parsePublisherPins(std::string_view text);

// Whether the signer's key digest, or its issuer's (absent for a certificate that is its own
// issuer), is pinned. Trusted, PublisherNotPinned, or NoPublisherConfigured for an empty list.
[[nodiscard]] InstallerVerdict matchPublisher(const std::vector<Sha256Digest> &pins,
                                              const Sha256Digest &signerKey,
                                              const std::optional<Sha256Digest> &issuerKey);

// The "Zone.Identifier" stream Windows reads to know a file came from the internet (zone 3).
// `hostUrl` is named in it only when it is printable ASCII without blanks; otherwise the stream
// says the zone alone, so that no text of the address can add a line to it.
[[nodiscard]] std::string zoneIdentifierStream(std::string_view hostUrl);

} // namespace qiro
