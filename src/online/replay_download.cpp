#include "online/replay_download.h"

#include <atomic>

#include "kernel/kernel.h"
#include "platform/store_api.h"

namespace zqv {

namespace store = platform::store;

namespace {
// The menu's one download, kept past the menu and deleted with its kernel
// (a pending request is cancelled by its call result).
struct sReplayDownload : iKernelApplicationPart {
  ~sReplayDownload() override { delete download.load(); }
  std::atomic<CSteamLeaderboardsUGC*> download{nullptr};
};

std::atomic<CSteamLeaderboardsUGC*>& Download() { return GetKernel()->GetApplicationPart<sReplayDownload>().download; }
}  // namespace

CSteamLeaderboardsUGC* GetReplayDownload() { return Download().load(); }
void SetReplayDownload(CSteamLeaderboardsUGC* download) { Download().store(download); }

void CSteamLeaderboardsUGC::Download(UGCHandle_t file) {
  handle = file;
  state = REPLAY_REQUESTED;
  downloadResult.Set(store::RemoteStorage()->UGCDownload(handle, 0), this, &CSteamLeaderboardsUGC::OnDownloaded);
  data.clear();
  data.shrink_to_fit();
}

void CSteamLeaderboardsUGC::OnDownloaded(RemoteStorageDownloadUGCResult_t* result, bool ioFailure) {
  if (ioFailure) {
    state = REPLAY_FAILED;
    return;
  }
  if (result->sizeInBytes == 0) return;
  // The size comes from the store: a file can never be larger than the
  // remote storage's quota, so anything else is a broken answer.
  if (result->sizeInBytes < 0 || static_cast<uint64_t>(result->sizeInBytes) > store::kRemoteStorageQuota) {
    state = REPLAY_FAILED;
    return;
  }
  data.resize(static_cast<size_t>(result->sizeInBytes));
  state = REPLAY_READING;
  const int32_t read = store::RemoteStorage()->UGCRead(result->file, data.data(), result->sizeInBytes, 0, 0);
  data.resize(read > 0 ? static_cast<size_t>(read) : 0);
  state = REPLAY_READ;
}

float CSteamLeaderboardsUGC::GetDownloadProgress() const {
  int32_t downloaded = 0;
  int32_t expected = 0;
  store::RemoteStorage()->GetUGCDownloadProgress(handle, &downloaded, &expected);
  if (expected < 1) return 0.0f;
  return static_cast<float>(downloaded) / static_cast<float>(expected);
}

}  // namespace zqv
