// Facts about the machine (GetVersionEx, the .NET test) and the C library's rand().
#pragma once

#include <cstdint>

namespace platform::system {

// Windows version class the engine branches on: 3 here (every optional path present).
// Overridden by SetWindowsVersionClass, else by the environment variable QOV_WINDOWS_CLASS.
int32_t GetWindowsVersionClass();
void SetWindowsVersionClass(int32_t versionClass);  // < 0 removes the override

// Whether .NET Framework 2.0 counts as installed: true here.
// Overridden by SetDotNet2Installed, else by QOV_DOTNET ("0" missing, other numbers installed).
bool IsDotNet2Installed();
void SetDotNet2Installed(int32_t installed);  // 0 missing, 1 installed, < 0 removes the override

// srand/rand of the Windows C library: state = state * 214013 + 2531011, result bits 16..30
// (0..32767). One state per process, 1 until seeded.
void SeedRandom(uint32_t seed);
int32_t Random();

// Id of this process (GetCurrentProcessId).
uint32_t CurrentProcessId();

// Sets the C library's allocator of this process for conversions: freed buffers of up to 32 MiB
// stay with the process for the next picture instead of going back to the kernel each time.
void KeepLargeBuffers();

}  // namespace platform::system
