// Quarrow, the disc burner, over libburn.
//
// The devices are the optical drives that libburn finds, or, when the environment variable
// ORVANTIS_BURNER holds "stdio:FILE", that one libburn pseudo-drive: the "disc" is then the file
// FILE, which after a burn holds exactly the image, byte for byte.
#pragma once
#include "win32/wintypes.h"

// The device to burn with: 0 or above, or negative when no device can be used (no drive, or an
// ORVANTIS_BURNER that names no usable pseudo-drive). *pDeviceInfo gets the media profile
// number libburn reports for the drive's disc (0xffff for a pseudo-drive).
int QueryDevices(DWORD* pDeviceInfo);

// Burns the ISO image as one closed data track to the device QueryDevices gave. 0 when the image
// was burnt; non-zero on any failure.
int IsoBurnEx(int device, const wchar_t* isoPath);
