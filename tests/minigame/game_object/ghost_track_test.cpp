#include "minigame/game_object/ghost_track.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "fs/fs_test_support.h"

using namespace zqv;

namespace {

std::vector<int32_t> Stamps(const std::vector<GhostSample>& samples) {
  std::vector<int32_t> stamps;
  for (const GhostSample& sample : samples) stamps.push_back(sample.stamp);
  return stamps;
}

TEST(GhostTrack, FileNameCountsTracksFromOne) {
  EXPECT_EQ(ghostTrackFileName("hill300", 0), "@hill300_track_1.dat");
  EXPECT_EQ(ghostTrackFileName("desert", 11), "@desert_track_12.dat");
}

TEST(GhostTrack, ASampleCountsWhenWholeOrWhenTheTextEndsAtAGroupsLastFloat) {
  const struct {
    const char* text;
    std::vector<int32_t> stamps;
  } cases[] = {
      {"10 1 2 3 4 5 6 7 8 9 10 11 12 20 1 2", {10}},  // the second ends at a second float
      {"10 1 2 3", {}},                                // ends at a third float
      {"10 1 2 3 4", {10}},                            // ends at a group's fourth float
      {"10 1 2 3 4 5 6 7 8 ", {}},                     // white space after: the ninth is missing
      {"10", {}},                                      // a stamp alone
      {"", {}},                                        // nothing
      {"1 0 0 0 1 0 0 0 1 0 0 0 1\n2 0 0 0 1 0 0 0 1 0 0 0 1\n", {1, 2}},
      {"1 0 0 0 1 0 0 0 1 0 0 0 1 x 2 0 0 0 1 0 0 0 1 0 0 0 1", {1}},  // reading stops at the bad word
      {"1 0 0 nan?", {}},
  };
  for (const auto& c : cases) {
    std::vector<GhostSample> samples;
    readGhostSamples(c.text, samples);
    EXPECT_EQ(Stamps(samples), c.stamps) << "\"" << c.text << "\"";
  }
}

TEST(GhostTrack, ValuesFillTheGroupsInOrderAndUnreadGroupsKeepTheirDefaults) {
  std::vector<GhostSample> samples;
  readGhostSamples("7 1 2 3 4 5.5 6 7 8 9 10 11 12 8 -1 -2 -3 -4", samples);
  ASSERT_EQ(samples.size(), 2u);
  const VECTOR4& middle = samples[0].values[1];
  EXPECT_EQ(std::vector<float>({middle.x, middle.y, middle.z, middle.w}), std::vector<float>({5.5f, 6, 7, 8}));
  EXPECT_EQ(samples[0].values[2].w, 12.0f);
  EXPECT_EQ(samples[1].values[0].x, -1.0f);
  for (int32_t group = 1; group < 3; ++group) {
    const VECTOR4& unread = samples[1].values[group];
    EXPECT_EQ(std::vector<float>({unread.x, unread.y, unread.z, unread.w}), std::vector<float>({0, 0, 0, 1}));
  }
}

TEST(GhostTrack, LoadReadsTheTracksFileFromTheSaveFolderAndEmptiesFirst) {
  fstest::TempHome home;
  std::ofstream(home.Save("hill300_track_1.dat")) << "10 1 2 3 4 5 6 7 8 9 10 11 12";
  std::ofstream(home.Save("hill300_track_2.dat")) << "10 1 2 3";
  std::vector<GhostSample> samples(3);
  EXPECT_EQ(loadGhostTrackFile("hill300", 0, samples), 1);
  EXPECT_EQ(Stamps(samples), std::vector<int32_t>({10}));
  EXPECT_EQ(loadGhostTrackFile("hill300", 1, samples), 1) << "content, though no whole sample";
  EXPECT_TRUE(samples.empty());
  samples.resize(2);
  EXPECT_EQ(loadGhostTrackFile("hill300", 2, samples), 0) << "no file";
  EXPECT_TRUE(samples.empty());
}

TEST(GhostTrack, ASavedCarIndexAddressesTheCarList) {
  const struct {
    int64_t value;
    size_t cars;
    int32_t index;
  } cases[] = {{7, 3, 2}, {3, 3, 2}, {2, 3, 2}, {1, 3, 1}, {0, 3, 0}, {-2, 3, 0}, {5, 0, 0}, {1LL << 40, 3, 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(clampSavedCarIndex(c.value, c.cars), c.index) << c.value << " of " << c.cars;
  }
}

}  // namespace
