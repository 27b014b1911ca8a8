/* A minimal COM server for the contract tests: its registration entries only
   create and remove a registry key of the current user. */
#include <windows.h>

#define TEST_SERVER_KEY "Software\\QVLTestServer"

__declspec(dllexport) HRESULT __stdcall DllRegisterServer(void) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, TEST_SERVER_KEY, 0, NULL, 0, KEY_WRITE, NULL, &key, NULL) != 0)
        return E_FAIL;
    RegCloseKey(key);
    return S_OK;
}

__declspec(dllexport) HRESULT __stdcall DllUnregisterServer(void) {
    LONG rc = RegDeleteKeyA(HKEY_CURRENT_USER, TEST_SERVER_KEY);
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND ? S_OK : E_FAIL;
}
