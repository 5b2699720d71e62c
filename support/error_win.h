// System error texts and the "Error %d: %s" message box.
#pragma once

#include <windows.h>

#include <string>

namespace zembrin {

// The system's text for an error code, trailing line break included, cut at
// kMaxErrorMessageLength characters; kUnknownErrorText when the system has none. Codes for which
// IsNetworkMessageCode holds are looked up in netmsg.dll (loaded once, as data, from the system
// folder) and the system's table, the others in the system's table alone. Insert sequences such
// as %1 stay as they are: no arguments are read for them.
std::u16string FormatErrorText(DWORD code);

// The same lookup with the network message module given: networkMessages (null for none) is
// searched before the system's table for codes of the network-management range only.
std::u16string FormatErrorText(DWORD code, HMODULE networkMessages);

// The text of the error box: FormatErrorMessage of the code and its FormatErrorText text. A code
// of 0 stands for the calling thread's last error code.
std::u16string ErrorMessageText(DWORD code);

// Shows ErrorMessageText(code) in a message box owned by owner, titled "Error", with the
// exclamation icon and an OK button.
void ShowErrorMessage(DWORD code, HWND owner);

}  // namespace zembrin
