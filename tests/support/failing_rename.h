// Makes rename() fail for the test program, as a crash between writing a
// temporary file and renaming it would. The program links with
// -Wl,--wrap=rename (zqv_failing_rename in the tests' CMake files), so every
// rename of the program and of our libraries goes through here.
#pragma once

namespace zqv::failing_rename {

// From now on every rename fails with EIO until Disarm.
void Arm();
void Disarm();
// Renames refused since the last Arm.
int Refused();

}  // namespace zqv::failing_rename
