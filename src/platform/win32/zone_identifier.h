#pragma once

// Plain C++ and Win32 only: no Qt header may be included here or in zone_identifier.cpp.

#include <string>

namespace qiro::win32 {

// Writes `content` (see zoneIdentifierStream) as the "Zone.Identifier" alternate data stream of
// the file at `path` (a native path), replacing any there. False when it could not be written,
// as on a volume without alternate streams (FAT).
bool writeZoneIdentifier(const std::wstring &path, const std::string &content);

} // namespace qiro::win32
