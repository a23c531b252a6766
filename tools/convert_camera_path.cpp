// Converts camera track text exports into the game's camera path files:
// each argument "name.txt" becomes "name.txt.dat" beside it.
#include <cstdio>
#include <string>

#include "play/camera_path.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <camera track export>...\n", argv[0]);
    return 2;
  }
  int failed = 0;
  for (int i = 1; i < argc; ++i) {
    // A disk path, taken as given.
    if (!zqv::ConvertCameraPathText(std::string("~#") + argv[i], nullptr)) {
      std::fprintf(stderr, "cannot convert %s\n", argv[i]);
      failed = 1;
    }
  }
  return failed;
}
