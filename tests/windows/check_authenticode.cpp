// The installer check on real files, on Windows: `check_authenticode FILE EXPECTED PINS` checks
// FILE as the update popup does (Authenticode, revocation, publisher pinned to PINS, a list as
// QIRO_INSTALLER_PUBLISHER_PINS takes it; "-" for none) and succeeds when the verdict is
// EXPECTED. Plain C++ and Win32, like the check itself.
#include "platform/installer_trust.h"
#include "platform/win32/authenticode.h"

#include <cstdio>
#include <string>
#include <windows.h>

namespace {

const char *verdictName(qiro::InstallerVerdict verdict)
{
    switch (verdict) {
    case qiro::InstallerVerdict::Trusted:
        return "Trusted";
    case qiro::InstallerVerdict::Untrusted:
        return "Untrusted";
    case qiro::InstallerVerdict::PublisherNotPinned:
        return "PublisherNotPinned";
    case qiro::InstallerVerdict::NoPublisherConfigured:
        return "NoPublisherConfigured";
    case qiro::InstallerVerdict::Revoked:
        return "Revoked";
    case qiro::InstallerVerdict::RevocationUnchecked:
        return "RevocationUnchecked";
    case qiro::InstallerVerdict::UpdatedByPackageManager:
        return "UpdatedByPackageManager";
    }
    return "?";
}

std::wstring widen(const char *text)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring wide(length > 0 ? length - 1 : 0, L'\0');
    if (length > 1)
        MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), length);
    return wide;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: check_authenticode FILE EXPECTED PINS\n");
        return 2;
    }
    const std::string pinText = std::string(argv[3]) == "-" ? std::string() : std::string(argv[3]);
    const auto pins = qiro::parsePublisherPins(pinText);
    if (!pins) {
        std::fprintf(stderr, "check_authenticode: malformed pins \"%s\"\n", argv[3]);
        return 2;
    }
    // As the program does: no pins, no installer.
    const qiro::InstallerVerdict verdict = pins->empty()
                                               ? qiro::InstallerVerdict::NoPublisherConfigured
                                               : qiro::win32::verifyAuthenticode(widen(argv[1]), *pins);
    std::printf("%s: %s\n", argv[1], verdictName(verdict));
    return std::string(verdictName(verdict)) == argv[2] ? 0 : 1;
}
