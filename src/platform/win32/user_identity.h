#pragma once

// Plain C++ and Win32 only: no Qt header may be included here or in user_identity.cpp.

#include <string>

namespace qiro::win32 {

// The security identifier of the user this process runs as, in its text form ("S-1-5-21-…");
// empty when it cannot be read.
[[nodiscard]] std::wstring currentUserSid();

// Whether the process at the server end of the connected named pipe `pipe` (a HANDLE) runs as the
// same user as this one. False when that cannot be established.
[[nodiscard]] bool pipeServerIsCurrentUser(void *pipe);

} // namespace qiro::win32
