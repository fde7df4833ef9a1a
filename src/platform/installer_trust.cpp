/*
 * Parses publisher pins, matches certificate key digests against them and builds the text of the
 * zone mark. parsePublisherPins() splits the setting into entries and parseDigest() decodes each
 * through hexValue(); the resulting list is what matchPublisher() searches. The functions keep no
 * state and report bad input through their return values.
 */
#include "platform/installer_trust.h"

#include <algorithm>

namespace qiro {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isSeparator(char c)
{
    return c == ';' || c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// One entry: 64 hex digits, or 32 pairs of them joined by ":".
std::optional<Sha256Digest> parseDigest(std::string_view entry)
{
    const bool colons = entry.find(':') != std::string_view::npos;
    // With colons, 32 pairs and 31 joints make 95 characters; without, 64. Checking the length
    // first keeps every index below in range.
    const std::size_t expected = colons ? 32 * 3 - 1 : 32 * 2;
    if (entry.size() != expected)
        return std::nullopt;
    Sha256Digest digest{};
    const std::size_t stride = colons ? 3 : 2;
    for (std::size_t byte = 0; byte < digest.size(); ++byte) {
        const std::size_t at = byte * stride;
        // Pairs start every third character, so byte 1 is at 3 and its colon at 2.
        if (colons && byte > 0 && entry[at - 1] != ':')
            return std::nullopt;
        const int high = hexValue(entry[at]);
        const int low = hexValue(entry[at + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // For example "3F" gives 3 * 16 + 15 = 63.
        digest[byte] = static_cast<unsigned char>(high * 16 + low);
    }
    return digest;
}

} // namespace

std::optional<std::vector<Sha256Digest>> parsePublisherPins(std::string_view text)
{
    std::vector<Sha256Digest> pins;
    std::size_t at = 0;
    while (at < text.size()) {
        // Skipping separators one at a time means doubled, leading or trailing ones never produce
        // an empty entry, which would be refused.
        if (isSeparator(text[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && !isSeparator(text[end]))
            ++end;
        const auto digest = parseDigest(text.substr(at, end - at));
        if (!digest)
            return std::nullopt;
        pins.push_back(*digest);
        at = end;
    }
    return pins;
}

InstallerVerdict matchPublisher(const std::vector<Sha256Digest> &pins, const Sha256Digest &signerKey,
                                const std::optional<Sha256Digest> &issuerKey)
{
    if (pins.empty())
        return InstallerVerdict::NoPublisherConfigured;
    const auto pinned = [&pins](const Sha256Digest &key) {
        return std::find(pins.begin(), pins.end(), key) != pins.end();
    };
    // Pinning an issuer's key accepts every signer whose certificate that issuer's key stands
    // behind, not just one.
    if (pinned(signerKey) || (issuerKey && pinned(*issuerKey)))
        return InstallerVerdict::Trusted;
    return InstallerVerdict::PublisherNotPinned;
}

std::string zoneIdentifierStream(std::string_view hostUrl)
{
    std::string stream = "[ZoneTransfer]\r\nZoneId=3\r\n";
    // Bytes above 0x7f fail whether char is signed (negative, so below the blank) or unsigned.
    const bool printable = !hostUrl.empty() && std::all_of(hostUrl.begin(), hostUrl.end(),
                                                           [](char c) { return c > ' ' && c < 0x7f; });
    if (printable) {
        stream += "HostUrl=";
        stream += hostUrl;
        stream += "\r\n";
    }
    return stream;
}

} // namespace qiro
