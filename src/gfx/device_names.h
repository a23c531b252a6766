// The text names of the device ids, as the enumeration is written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zqv {

// The CXD3D_DEVICEID enumeration's text cut at every comma without trimming:
// one piece per id, "CXD3D_DEVICEID_UNKNOW = 0" first, every later piece
// beginning with the blank that followed its comma. Model property files
// select a device by comparing with these pieces exactly.
const std::vector<std::string>& GetDeviceIdNames();

// The piece of an id; empty outside the list.
std::string GetDeviceIdName(int32_t id);

}  // namespace zqv
