// The developer's "emu" start: memory files whose bytes are fetched from an
// address on first open, listed by the address's "link.xml".
#pragma once

#include <string>

namespace zqv {

// Fetches "<address>/link.xml" through the URL loader; every "file" child
// of its first element registers its "path" as a memory-file source at
// "<address>/<path>". Nothing is registered when nothing arrives.
void LoadLinkList(const std::string& address);

}  // namespace zqv
