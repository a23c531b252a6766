// The game as it ships, with one more registered switch, "d", so that a
// test can run it with its INFO lines written (the dialog scripts' "print"
// logs at INFO). Built beside the game, where its content is found.
#include "application.h"
#include "kernel/kernel.h"
#include "kernel/thread.h"

int main(int argc, char** argv) {
  zqv::GetMainThread();
  zqv::cXKernel* kernel = zqv::GetKernel();
  zqv::ConfigureApplication(kernel);
  kernel->RegisterSwitch("d");
  return kernel->Run(argc, argv) == 1 ? 0 : 1;
}
