/*
 * Asks Windows to verify a file's Authenticode signature without showing a dialog, and answers
 * true on other systems without looking at the file.
 */
#include "platform/installer_signature.h"

#if defined(Q_OS_WIN)
#include <softpub.h>
#include <windows.h>
#include <wintrust.h>
#endif

namespace qiro {

bool installerSignatureTrusted(const QString &path)
{
#if defined(Q_OS_WIN)
    // Must live until the last WinVerifyTrust call, since fileInfo points into it.
    const std::wstring file = path.toStdWString();
    WINTRUST_FILE_INFO fileInfo{};
    fileInfo.cbStruct = sizeof(fileInfo);
    fileInfo.pcwszFilePath = file.c_str();

    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    WINTRUST_DATA data{};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    const LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    // The verify call leaves state data open; this second call frees it, and status keeps the
    // first call's verdict.
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    return status == ERROR_SUCCESS;
#else
    Q_UNUSED(path);
    return true;
#endif
}

} // namespace qiro
