#include "platform/win32/zone_identifier.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace qiro::win32 {

bool writeZoneIdentifier(const std::wstring &path, const std::string &content)
{
    // A stream is named after the file's own name and a colon; a path that names a stream
    // already (or nothing) is not one this can mark.
    if (path.empty() || path.find(L':', 2) != std::wstring::npos || content.size() > 64 * 1024)
        return false;
    const std::wstring stream = path + L":Zone.Identifier";
    HANDLE file =
        CreateFileW(stream.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool complete =
        WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr) &&
        written == content.size();
    const bool closed = CloseHandle(file) != 0;
    return complete && closed;
}

} // namespace qiro::win32
