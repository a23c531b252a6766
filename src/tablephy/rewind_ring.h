// A frame-indexed recorder of snapshots. Every frame owns one entry; while
// recording, each finished group of N frames (a chunk) is saved into one
// stream, packed with zlib, and its entries emptied; during playback the
// chunk holding the current frame is unpacked into its entries when the
// current frame reaches the chunk's first frame. Only the open chunk lives
// as objects: long recordings stay small.
//
// Frame f belongs to chunk f / N; chunk c holds frames c N to c N + N - 1.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fs/data_stream.h"

namespace zqv {

// One snapshot. A chunk is its entries' save output laid end to end, with
// no separator: load must read exactly what save wrote.
class ReWindEntryBase {
 public:
  virtual ~ReWindEntryBase() = default;
  virtual void save(DataStream& stream) = 0;
  virtual void load(DataStream& stream) = 0;
  // Back to empty.
  virtual void reset() = 0;
};

enum REWIND_MODE : int32_t {
  REWIND_IDLE = 0,  // any value but 1 and 2 is idle: nothing filed, nothing loaded
  REWIND_RECORD = 1,
  REWIND_PLAYBACK = 2,
};

// The ring without its entry type; ReWindBase below supplies it.
class ReWindRing {
 public:
  virtual ~ReWindRing();
  ReWindRing(const ReWindRing&) = delete;
  ReWindRing& operator=(const ReWindRing&) = delete;

  // N := n (at least 1), both frames 0, one empty frame and one chunk.
  void init(int32_t n);
  // Both frames 0, one empty frame and one chunk; N and the mode stay.
  void clear();
  // Reads a recording (see saveToFile). False when the file cannot be
  // opened (the ring untouched) or does not hold a whole recording (the
  // ring cleared). Playback then starts at frame 0.
  // Every frame costs an entry object, so before anything is sized the
  // file must back its frame count: a packed block for every chunk of
  // recorded frames (those below the highest frame), at most a chunk and
  // kGrowthFrames more frames than it records, and no more than
  // kMaxFileFrames in all.
  bool loadFromFile(const std::string& path);
  // Writes the frame count, the highest frame, then for every chunk 0 to
  // frame count / N its packed bytes after their u32 byte count. Only
  // filed chunks have bytes: a recording files its open chunk through
  // setMode first.
  bool saveToFile(const std::string& path) const;
  // The same layout in memory, every chunk the ring holds: the frame
  // entries, the frame count, then per chunk its packed byte count and
  // bytes (an empty chunk is a count of 0). Replaces out's contents.
  void serialize(std::vector<uint8_t>& out) const;

  // New entries (chunks) are empty; those at or above the count go.
  void resizeFrames(int32_t count);
  void resizeChunks(int32_t count);
  // Current frame := f within the frame table, then update (a playback
  // frame at a chunk's start loads that chunk).
  void setFrame(int32_t frame);
  // After the current frame moved. Record: the highest frame follows it and
  // the chunk it just completed is filed. Playback: at a chunk's first
  // frame that chunk is loaded.
  void update();
  // Saves the chunk's frames below the highest frame into its stream,
  // empties them, packs the stream and drops its raw bytes.
  void fileChunk(int32_t chunk);
  // Unpacks the chunk and loads its frames below the highest frame.
  void loadChunk(int32_t chunk);
  // Leaving record mode files the current frame's chunk first.
  void setMode(int32_t newMode);

  // A recording's frames past its highest one: the table grows its tables
  // this far ahead while it records.
  static constexpr uint32_t kGrowthFrames = 10;
  // The most frames a recording file may hold: over nine hours at the
  // table's 30 frames a second.
  static constexpr uint32_t kMaxFileFrames = 1u << 20;

  int32_t getFramesPerChunk() const { return m_framesPerChunk; }
  int32_t getFrameCount() const { return static_cast<int32_t>(m_frames.size()); }
  int32_t getChunkCount() const { return static_cast<int32_t>(m_chunks.size()); }
  // Null outside the table.
  DataStream* getChunk(int32_t chunk) const;

  // Plain fields the owner reads and writes (the table's per-step hook
  // advances the current frame, then calls update).
  int32_t mode = REWIND_RECORD;
  int32_t currentFrame = 0;
  int32_t highestFrame = 0;  // the highest current frame seen while recording

 protected:
  explicit ReWindRing(int32_t framesPerChunk);
  // The construction steps; run by the typed ring once it can make entries.
  void start();
  virtual std::unique_ptr<ReWindEntryBase> makeEntry() const = 0;
  // Null outside the table.
  ReWindEntryBase* entryAt(int32_t frame) const;
  // The current frame's entry; past the table a "getFrame" box and frame 0.
  ReWindEntryBase* currentEntry();

 private:
  void clampCurrentFrame(int32_t upper);
  // Half-open range of frames a chunk's stream holds: [first, last).
  void chunkFrames(int32_t chunk, int64_t& first, int64_t& last) const;

  int32_t m_framesPerChunk;
  std::vector<std::unique_ptr<ReWindEntryBase>> m_frames;
  std::vector<std::unique_ptr<DataStream>> m_chunks;
};

template <class E, int32_t N>
class ReWindBase : public ReWindRing {
 public:
  ReWindBase() : ReWindRing(N) { start(); }

  E* getCurrentEntry() { return static_cast<E*>(currentEntry()); }
  E* getEntry(int32_t frame) const { return static_cast<E*>(entryAt(frame)); }

 protected:
  std::unique_ptr<ReWindEntryBase> makeEntry() const override { return std::make_unique<E>(); }
};

}  // namespace zqv
