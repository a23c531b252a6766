#include "gfx/device_names.h"

#include <cstdint>

#include "gfx/render_device.h"

namespace zqv {

namespace {

// Kept in the enumeration's order; the last piece is the count's name.
constexpr const char* kDeviceIdText =
    "CXD3D_DEVICEID_UNKNOW = 0, CXD3D_DEVICEID_PC, CXD3D_DEVICEID_X360, CXD3D_DEVICEID_XO, CXD3D_DEVICEID_WII, "
    "CXD3D_DEVICEID_PSP, CXD3D_DEVICEID_PS3, CXD3D_DEVICEID_PS4, CXD3D_DEVICEID_SWITCH, CXD3D_DEVICEID_IPAD, "
    "CXD3D_DEVICEID_IPAD2, CXD3D_DEVICEID_IPAD3, CXD3D_DEVICEID_IPAD4, CXD3D_DEVICEID_IPHONE, "
    "CXD3D_DEVICEID_IPHONE3GS, CXD3D_DEVICEID_IPHONE4, CXD3D_DEVICEID_IPHONE4S, CXD3D_DEVICEID_IPHONE5, "
    "CXD3D_DEVICEID_IPOD3, CXD3D_DEVICEID_IPOD4, CXD3D_DEVICEID_IPOD5, CXD3D_DEVICEID_ANDROID, CXD3D_DEVICEID_END";

std::vector<std::string> Cut(const std::string& text) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (size_t comma = text.find(','); comma != std::string::npos; comma = text.find(',', start)) {
    pieces.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

static_assert(CXD3D_DEVICEID_END == 22, "the name text lists every id up to the count");

}  // namespace

const std::vector<std::string>& GetDeviceIdNames() {
  static const std::vector<std::string> names = Cut(kDeviceIdText);
  return names;
}

std::string GetDeviceIdName(int32_t id) {
  const std::vector<std::string>& names = GetDeviceIdNames();
  if (id < 0 || static_cast<size_t>(id) >= names.size()) return {};
  return names[static_cast<size_t>(id)];
}

}  // namespace zqv
