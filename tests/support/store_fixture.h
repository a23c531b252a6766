// The offline store over a fresh temporary folder, the signed-in user fixed
// by ZQV_USER_ID, hooks cleared before and after, and the pump.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/store_client.h"
#include "platform/store_hooks.h"

namespace zqv {

class StoreFolder {
 public:
  static constexpr uint64_t kUser = 1001;

  StoreFolder() {
    char pattern[] = "/tmp/zqv_store_test_XXXXXX";
    char* made = mkdtemp(pattern);
    EXPECT_NE(made, nullptr);
    root = made != nullptr ? made : "";
    folder = root + "/store/";
    const char* id = std::getenv("ZQV_USER_ID");
    if (id != nullptr) m_userId = id;
    setenv("ZQV_USER_ID", std::to_string(kUser).c_str(), 1);
    platform::store::ClearStoreHooks();
    platform::store::OpenOfflineStore(folder);
  }
  ~StoreFolder() {
    platform::store::ClearStoreHooks();
    platform::store::OpenOfflineStore("");
    if (m_userId) {
      setenv("ZQV_USER_ID", m_userId->c_str(), 1);
    } else {
      unsetenv("ZQV_USER_ID");
    }
    std::error_code ignored;
    if (!root.empty()) std::filesystem::remove_all(root, ignored);
  }
  StoreFolder(const StoreFolder&) = delete;
  StoreFolder& operator=(const StoreFolder&) = delete;

  // Runs the store's callback pump count times, as frames would.
  static void Pump(int count = 1) {
    for (int i = 0; i < count; ++i) platform::store::RunCallbacks();
  }
  // Reopens the store over the same folder, as a new run would.
  void Reopen() const { platform::store::OpenOfflineStore(folder); }
  void WriteFile(const std::string& name, const std::string& bytes) const {
    std::ofstream out(folder + name, std::ios::binary | std::ios::trunc);
    out << bytes;
  }

  std::string root;
  std::string folder;

 private:
  std::optional<std::string> m_userId;
};

}  // namespace zqv
