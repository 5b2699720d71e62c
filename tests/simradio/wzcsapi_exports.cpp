// The WZC functions of the stand-in Wzcsapi.dll, forwarded to the engine.
#include "radio_engine.h"

extern "C" {

DWORD WINAPI WZCEnumInterfaces(LPWSTR server, void* keyTable) {
    return SimWZCEnumInterfaces(server, keyTable);
}

DWORD WINAPI WZCQueryInterface(LPWSTR server, DWORD inFlags, void* record, LPDWORD outFlags) {
    return SimWZCQueryInterface(server, inFlags, record, outFlags);
}
}
