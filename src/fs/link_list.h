// The developer's "emu" start: memory files whose bytes are fetched from an
// address on first open, listed by the address's "link.xml".
#pragma once

#include <cstddef>
#include <string>

namespace zqv {

// Fetches "<address>/link.xml" through the URL loader; every "file" child
// of its first element registers its "path" as a memory-file source at
// "<address>/<path>". Nothing is registered when nothing arrives.
void LoadLinkList(const std::string& address);
// The list's bytes as they arrived (outside input), registered as above.
void RegisterLinkList(const std::string& address, const char* data, size_t size);

}  // namespace zqv
