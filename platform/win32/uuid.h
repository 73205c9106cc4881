// RPC's UUID functions: random (version 4) UUIDs and their 36-character text.
#pragma once
#include "win32/guid.h"

typedef LONG RPC_STATUS;
#define RPC_S_OK 0
#define RPC_S_UUID_NO_ADDRESS 1739

// A new random UUID from the kernel's random source; RPC_S_OK.
RPC_STATUS UuidCreate(UUID* uuid);
// Lower-case "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", allocated; free it with RpcStringFreeW.
RPC_STATUS UuidToStringW(const UUID* uuid, WCHAR** text);
RPC_STATUS RpcStringFreeW(WCHAR** text);
