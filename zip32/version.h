#pragma once

namespace zip32 {

// The engine in zip32.dll; from 1.1 on it takes a password.
constexpr unsigned char kEngineMajor = 1, kEngineMinor = 1, kEnginePatch = 0;
// zip32j.dll, as its version times 100.
constexpr unsigned short kLibraryVersion = 100;

}  // namespace zip32
