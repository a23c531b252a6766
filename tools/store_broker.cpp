// zqv_store_broker: lets copies of the game on this machine meet (lobbies,
// lobby chat, peer-to-peer packets). Listens on 127.0.0.1 only.
//
//   zqv_store_broker PORT [PERSONAS_FILE]
//
// PORT 0 takes any free port; the port in use is printed on standard output
// as "port N". The personas file holds "<id> <name>" and
// "friends <id> <id>" lines. The broker runs until it is ended by a signal.
#include "platform/store_broker.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

volatile std::sig_atomic_t g_stop = 0;
void Stop(int) { g_stop = 1; }

constexpr std::streamsize kMaxPersonasBytes = 1 << 20;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: zqv_store_broker PORT [PERSONAS_FILE]\n");
    return 2;
  }
  char* end = nullptr;
  const long port = std::strtol(argv[1], &end, 10);
  if (*end != '\0' || port < 0 || port > 65535) {
    std::fprintf(stderr, "zqv_store_broker: not a port: %s\n", argv[1]);
    return 2;
  }
  zqv::platform::store::StoreBroker broker;
  if (argc == 3) {
    std::ifstream file(argv[2], std::ios::binary);
    std::string text(kMaxPersonasBytes + 1, '\0');
    file.read(text.data(), kMaxPersonasBytes + 1);
    if (!file.eof() || file.gcount() > kMaxPersonasBytes) {
      std::fprintf(stderr, "zqv_store_broker: personas file unreadable or over 1 MiB: %s\n", argv[2]);
      return 2;
    }
    text.resize(static_cast<size_t>(file.gcount()));
    broker.LoadPersonas(text);
  }
  if (!broker.Listen(static_cast<int32_t>(port))) {
    std::fprintf(stderr, "zqv_store_broker: cannot listen on 127.0.0.1:%ld\n", port);
    return 1;
  }
  std::signal(SIGTERM, Stop);
  std::signal(SIGINT, Stop);
  std::signal(SIGPIPE, SIG_IGN);
  std::printf("port %d\n", broker.Port());
  std::fflush(stdout);
  while (g_stop == 0) broker.Step(200);
  return 0;
}
