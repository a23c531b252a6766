// The stand-ins of the machine's external services (the store client and its
// broker, the VR runtime, the desktop's dialogs, the pads, the network stack)
// keep their state in parts of the one services object: one part of each
// type, made on first use and kept until the process ends (answers and
// destructors at exit still find it).
#pragma once

#include <memory>
#include <typeinfo>

namespace zqv::platform {

class iServicePart {
 public:
  virtual ~iServicePart() = default;
};

iServicePart& ServicePart(const std::type_info& type, std::unique_ptr<iServicePart> (*make)());

// The machine's one part of type T.
template <class T>
T& Service() {
  return static_cast<T&>(ServicePart(typeid(T), [] { return std::unique_ptr<iServicePart>(new T()); }));
}

}  // namespace zqv::platform
