/*
 * Reads Windows accounts from process access tokens, to name this process's user and to compare it
 * with the user behind a pipe. Both functions fetch a TOKEN_USER buffer through userOfProcess()
 * and reach its SID with sidOf(); an empty buffer stands for failure and has to be ruled out
 * before sidOf().
 */
#include "platform/win32/user_identity.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
// clang-format off
#include <windows.h>
#include <sddl.h>
// clang-format on
#include <vector>

namespace qiro::win32 {

namespace {

// Closes a handle when it goes out of scope.
class Handle
{
public:
    explicit Handle(HANDLE handle = nullptr) : m_handle(handle) {}
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    ~Handle()
    {
        if (m_handle)
            CloseHandle(m_handle);
    }
    [[nodiscard]] HANDLE get() const { return m_handle; }
    // Overwrites the handle without closing it, so it is meant for a Handle that is still empty.
    [[nodiscard]] HANDLE *out() { return &m_handle; }

private:
    HANDLE m_handle;
};

// The TOKEN_USER of a token, in a buffer of the size the system asks for; empty on failure.
std::vector<BYTE> tokenUser(HANDLE token)
{
    DWORD size = 0;
    // This call is expected to fail: it only reports the size needed, and size stays 0 if even
    // that cannot be had.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    if (size < sizeof(TOKEN_USER))
        return {};
    std::vector<BYTE> buffer(size);
    if (!GetTokenInformation(token, TokenUser, buffer.data(), size, &size))
        return {};
    return buffer;
}

std::vector<BYTE> userOfProcess(HANDLE process)
{
    Handle token;
    if (!OpenProcessToken(process, TOKEN_QUERY, token.out()))
        return {};
    return tokenUser(token.get());
}

// The SID lies inside the buffer, so the pointer is valid only while `user` lives unchanged.
PSID sidOf(std::vector<BYTE> &user)
{
    return reinterpret_cast<TOKEN_USER *>(user.data())->User.Sid;
}

} // namespace

std::wstring currentUserSid()
{
    std::vector<BYTE> user = userOfProcess(GetCurrentProcess());
    if (user.empty())
        return {};
    LPWSTR text = nullptr;
    if (!ConvertSidToStringSidW(sidOf(user), &text))
        return {};
    std::wstring sid(text);
    // The system allocated the text, so it is freed here, once copied.
    LocalFree(text);
    return sid;
}

bool pipeServerIsCurrentUser(void *pipe)
{
    ULONG serverId = 0;
    if (!pipe || pipe == INVALID_HANDLE_VALUE ||
        !GetNamedPipeServerProcessId(static_cast<HANDLE>(pipe), &serverId))
        return false;
    Handle server(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, serverId));
    if (!server.get())
        return false;
    std::vector<BYTE> theirs = userOfProcess(server.get());
    std::vector<BYTE> ours = userOfProcess(GetCurrentProcess());
    // Two identities that cannot be read do not count as equal.
    return !theirs.empty() && !ours.empty() && EqualSid(sidOf(theirs), sidOf(ours));
}

} // namespace qiro::win32
