// The application around the kernel: its switches, creation flags, name and
// the three callbacks the kernel runs.
#pragma once

#include <cstdint>

class cXKernel;

extern const uint32_t kApplicationFlags;

int ApplicationMain(int argc, char** argv);
void OnOutOfMemory();
// Creates the hidden main window, starts the render device, checks the
// components and registers the screens, "menu" first.
bool OnApplicationStart(cXKernel* kernel);
bool OnApplicationFrame(cXKernel* kernel);
bool OnApplicationExit(cXKernel* kernel);
