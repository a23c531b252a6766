#include "tablephy/rewind_ring.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "fs/file_man.h"
#include "kernel/debug.h"
#include "kernel/platform_helpers.h"

namespace zqv {

namespace {

// Grows with new items from make, or destroys those at or above the count.
template <class T, class Make>
void ResizeTable(std::vector<std::unique_ptr<T>>& table, int32_t count, Make make) {
  const size_t wanted = static_cast<size_t>(std::max(count, 0));
  if (wanted < table.size()) {
    table.resize(wanted);
    return;
  }
  table.reserve(wanted);
  while (table.size() < wanted) table.push_back(make());
}

}  // namespace

ReWindRing::ReWindRing(int32_t framesPerChunk) : m_framesPerChunk(std::max(framesPerChunk, 1)) {}

ReWindRing::~ReWindRing() = default;

void ReWindRing::start() {
  mode = REWIND_RECORD;
  currentFrame = 0;
  highestFrame = 0;
  resizeFrames(4);
  resizeChunks(4 / m_framesPerChunk + 1);
  clampCurrentFrame(4);
  update();
  if (mode == REWIND_RECORD) fileChunk(currentFrame / m_framesPerChunk);
  mode = REWIND_RECORD;
}

void ReWindRing::clampCurrentFrame(int32_t upper) {
  currentFrame = std::min(currentFrame, upper);
  currentFrame = std::min(currentFrame, getFrameCount() - 1);
  currentFrame = std::max(currentFrame, 0);
}

void ReWindRing::init(int32_t n) {
  // A chunk of no frames would divide by zero everywhere.
  m_framesPerChunk = std::max(n, 1);
  currentFrame = 0;
  highestFrame = 0;
  m_frames.clear();
  resizeFrames(1);
  resizeChunks(1 / m_framesPerChunk + 1);
  setFrame(std::min(currentFrame, 1));
}

void ReWindRing::clear() {
  currentFrame = 0;
  highestFrame = 0;
  m_frames.clear();
  resizeFrames(1);
  resizeChunks(1 / m_framesPerChunk + 1);
  clampCurrentFrame(4);
  update();
}

void ReWindRing::resizeFrames(int32_t count) {
  ResizeTable(m_frames, count, [this] { return makeEntry(); });
}

void ReWindRing::resizeChunks(int32_t count) {
  ResizeTable(m_chunks, count, [] { return std::make_unique<DataStream>(); });
}

DataStream* ReWindRing::getChunk(int32_t chunk) const {
  if (chunk < 0 || chunk >= getChunkCount()) return nullptr;
  return m_chunks[static_cast<size_t>(chunk)].get();
}

ReWindEntryBase* ReWindRing::entryAt(int32_t frame) const {
  if (frame < 0 || frame >= getFrameCount()) return nullptr;
  return m_frames[static_cast<size_t>(frame)].get();
}

ReWindEntryBase* ReWindRing::currentEntry() {
  if (currentFrame < 0 || currentFrame >= getFrameCount()) {
    ShowMessageBox("getFrame", "Title", "OK", nullptr, "OK_MESSAGE", nullptr);
    return entryAt(0);
  }
  return entryAt(currentFrame);
}

void ReWindRing::setFrame(int32_t frame) {
  currentFrame = std::max(std::min(frame, getFrameCount() - 1), 0);
  update();
}

void ReWindRing::update() {
  const int32_t n = m_framesPerChunk;
  if (mode == REWIND_RECORD) {
    highestFrame = std::max(highestFrame, currentFrame);
    if (currentFrame >= n && currentFrame % n == 0) fileChunk(currentFrame / n - 1);
  } else if (mode == REWIND_PLAYBACK) {
    if (currentFrame >= 0 && currentFrame < getFrameCount() && currentFrame % n == 0) loadChunk(currentFrame / n);
  }
}

void ReWindRing::chunkFrames(int32_t chunk, int64_t& first, int64_t& last) const {
  const int64_t n = m_framesPerChunk;
  first = static_cast<int64_t>(chunk) * n;
  // The frame table bounds it too, whatever the highest frame says.
  last = std::min({static_cast<int64_t>(highestFrame), first + n, static_cast<int64_t>(getFrameCount())});
}

void ReWindRing::fileChunk(int32_t chunk) {
  chunk = std::max(chunk, 0);
  DataStream* stream = getChunk(chunk);
  if (stream == nullptr) return;
  int64_t first = 0, last = 0;
  chunkFrames(chunk, first, last);
  stream->releaseRaw();
  for (int64_t f = first; f < last; ++f) {
    ReWindEntryBase* entry = m_frames[static_cast<size_t>(f)].get();
    entry->save(*stream);
    entry->reset();
  }
  stream->compress();
  stream->releaseRaw();
}

void ReWindRing::loadChunk(int32_t chunk) {
  chunk = std::min(chunk, getChunkCount() - 1);
  DataStream* stream = getChunk(chunk);
  if (stream == nullptr) return;
  int64_t first = 0, last = 0;
  chunkFrames(chunk, first, last);
  stream->releaseRaw();
  stream->uncompress();
  stream->setCursor(0);
  for (int64_t f = first; f < last; ++f) {
    ReWindEntryBase* entry = m_frames[static_cast<size_t>(f)].get();
    entry->reset();
    entry->load(*stream);
  }
  // The entries hold what was read; the packed form stays for the next visit.
  stream->releaseRaw();
}

void ReWindRing::setMode(int32_t newMode) {
  if (mode == REWIND_RECORD) fileChunk(currentFrame / m_framesPerChunk);
  mode = newMode;
}

bool ReWindRing::loadFromFile(const std::string& path) {
  cFileMan file(path, FILEMAN_READ | FILEMAN_BINARY);
  if (!file.IsOpen()) return false;

  // The file may come from elsewhere (a downloaded replay): every count is
  // checked against the bytes really there before it sizes anything.
  auto refuse = [&](const char* why) {
    XLog(LOG_WARNING, "ReWindBase", "Recording [%s] refused: %s", path.c_str(), why);
    clear();
    return false;
  };
  int32_t frames = 0, highest = 0;
  if (file.ReadInt(&frames) != 4 || file.ReadInt(&highest) != 4) return refuse("cut short in its counts");
  const uint32_t frameCount = static_cast<uint32_t>(frames);
  if (frameCount == 0) return refuse("no frames");
  if (frameCount > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) return refuse("frame count too large");
  if (frameCount > kMaxFileFrames) return refuse("more frames than any recording holds");
  const uint32_t framesPerChunk = static_cast<uint32_t>(m_framesPerChunk);
  const uint32_t recorded = std::min(static_cast<uint32_t>(highest), frameCount);
  if (frameCount - recorded > framesPerChunk + kGrowthFrames) return refuse("more frames than it records");
  const int32_t size = file.GetInterface()->GetSize();
  const int32_t position = file.GetInterface()->Tell();
  if (size < 0 || position < 0 || position > size) return refuse("size unknown");
  uint64_t left = static_cast<uint64_t>(size - position);
  const uint64_t blocks = frameCount / framesPerChunk + 1;
  // Each block is at least its byte count.
  if (blocks * 4 > left) return refuse("more blocks than the file holds");

  std::vector<std::vector<uint8_t>> packed(static_cast<size_t>(blocks));
  for (std::vector<uint8_t>& block : packed) {
    int32_t length = 0;
    if (file.ReadInt(&length) != 4) return refuse("cut short in a block's length");
    left -= 4;
    const uint32_t bytes = static_cast<uint32_t>(length);
    if (bytes > left) return refuse("a block longer than the bytes left");
    block.resize(bytes);
    if (bytes > 0 && file.Read(block.data(), bytes) != static_cast<int32_t>(bytes))
      return refuse("cut short in a block");
    left -= bytes;
  }
  // A packed chunk is a deflate stream before its 4-byte length: a chunk of
  // recorded frames with no more than that holds none of them.
  const uint64_t recordedChunks = (static_cast<uint64_t>(recorded) + framesPerChunk - 1) / framesPerChunk;
  for (uint64_t c = 0; c < recordedChunks; ++c) {
    if (packed[static_cast<size_t>(c)].size() <= 4) return refuse("recorded frames without their bytes");
  }

  resizeFrames(static_cast<int32_t>(frameCount));
  resizeChunks(static_cast<int32_t>(blocks));
  currentFrame = std::min(currentFrame, static_cast<int32_t>(frameCount));
  // No chunk load may walk past the frame table.
  highestFrame = static_cast<int32_t>(std::min(static_cast<uint32_t>(highest), frameCount));
  for (size_t c = 0; c < packed.size(); ++c) m_chunks[c]->takePacked(packed[c]);
  currentFrame = 0;
  update();
  return true;
}

void ReWindRing::serialize(std::vector<uint8_t>& out) const {
  std::vector<uint8_t> bytes;
  auto put = [&bytes](int32_t value) {
    const uint32_t word = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(word >> shift));
  };
  put(getFrameCount());
  put(highestFrame);
  for (const std::unique_ptr<DataStream>& chunk : m_chunks) {
    const std::vector<uint8_t>& packed = chunk->getPacked();
    put(static_cast<int32_t>(packed.size()));
    bytes.insert(bytes.end(), packed.begin(), packed.end());
  }
  out = std::move(bytes);
}

bool ReWindRing::saveToFile(const std::string& path) const {
  cFileMan file(path, FILEMAN_WRITE | FILEMAN_BINARY);
  if (!file.IsOpen()) return false;
  const int32_t frames = getFrameCount();
  bool whole = file.WriteInt(&frames) == 4 && file.WriteInt(&highestFrame) == 4;
  const int32_t blocks = frames / m_framesPerChunk + 1;
  for (int32_t c = 0; whole && c < blocks; ++c) {
    const DataStream* stream = getChunk(c);
    const int32_t length = stream != nullptr ? static_cast<int32_t>(stream->getPacked().size()) : 0;
    whole = file.WriteInt(&length) == 4;
    if (whole && length > 0) whole = file.Write(stream->getPacked().data(), static_cast<uint32_t>(length)) == length;
  }
  if (!whole) XLog(LOG_WARNING, "ReWindBase", "Recording [%s] not written whole", path.c_str());
  return whole;
}

}  // namespace zqv
