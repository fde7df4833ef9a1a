#pragma once

#include "platform/installer_signature.h"

namespace qiro::test {

// This machine updates the program through its package manager and downloads no installer; the
// tests of the download itself run it as a Windows machine does, while the system's own check
// still decides what comes of the file.
class InstallerUpdates final : public InstallerSignature
{
public:
    InstallerUpdates() { InstallerSignature::setInstance(this); }
    ~InstallerUpdates() override { InstallerSignature::setInstance(nullptr); }
    InstallerUpdates(const InstallerUpdates &) = delete;
    InstallerUpdates &operator=(const InstallerUpdates &) = delete;

    [[nodiscard]] bool updatesByInstaller() const override { return true; }
};

} // namespace qiro::test
