// Camera path files (loading and converting the text export) and touch
// picking on the table's plane.
#include "play/camera_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fs/file_man.h"
#include "game_screen_fixture.h"
#include "gfx/camera_manager.h"
#include "play/internal/room_camera.h"
#include "support/log_capture.h"

using namespace zqv;
using zqv::testsupport::GameScreenFixture;

struct CameraPathFixture : GameScreenFixture {
  cManCamera camera{kernel};
  std::filesystem::path folder;
  std::string savedBase;

  void SetUp() override {
    GameScreenFixture::SetUp();
    screen->camera = &camera;
    folder = std::filesystem::temp_directory_path() /
             ("camera_path_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    savedBase = GetBaseFolder();
    GetBaseFolder() = folder.string() + "/";
  }
  void TearDown() override {
    GetBaseFolder() = savedBase;
    screen->camera = nullptr;
    std::filesystem::remove_all(folder);
    GameScreenFixture::TearDown();
  }
  // The bytes into the folder; the game's path of that file.
  std::string Write(const std::string& name, const std::string& bytes) {
    std::ofstream(folder / name, std::ios::binary) << bytes;
    return "~" + name;
  }
  std::string Read(const std::string& name) {
    std::ifstream in(folder / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  const cCameraState& Track() { return camera.State(); }
};

namespace {

std::string Record(uint8_t kind, int32_t time, std::vector<float> values) {
  std::string bytes(1, static_cast<char>(kind));
  bytes.append(reinterpret_cast<const char*>(&time), 4);
  for (float v : values) bytes.append(reinterpret_cast<const char*>(&v), 4);
  return bytes;
}

}  // namespace

TEST_F(CameraPathFixture, PositionAndRotationRecordsAppendKeysAtSixtyTimesTheirTime) {
  Write("path.dat", Record(0, 2, {1, 2, 3}));
  camera.AddTrackPosition(5, {9, 9, 9});  // the caller's keys stay
  EXPECT_EQ(screen->LoadCameraPath("~path"), 0);
  ASSERT_EQ(Track().trackPositions.size(), 2u);
  EXPECT_EQ(Track().trackPositionTimes[1], 120);
  EXPECT_FLOAT_EQ(Track().trackPositions[1].x, 1.0f);
  EXPECT_FLOAT_EQ(Track().trackPositions[1].y, 2.0f);
  EXPECT_FLOAT_EQ(Track().trackPositions[1].z, 3.0f);
  EXPECT_TRUE(Track().trackRotations.empty());

  // Any kind but 0 is a rotation; the lists keep file order.
  camera.ClearTrack();
  Write("mixed.dat", Record(7, 1, {0, 0.6f, 0, 0.8f}) + Record(0, -3, {4, 5, 6}) + Record(1, 0, {0, 0, 0, 1}));
  screen->LoadCameraPath("~mixed");
  ASSERT_EQ(Track().trackRotations.size(), 2u);
  EXPECT_EQ(Track().trackRotationTimes, (std::vector<int32_t>{60, 0}));
  EXPECT_FLOAT_EQ(Track().trackRotations[0].y, 0.6f);
  EXPECT_FLOAT_EQ(Track().trackRotations[0].w, 0.8f);
  EXPECT_EQ(Track().trackPositionTimes, (std::vector<int32_t>{-180}));
  EXPECT_EQ(camera.GetMode(), 0) << "the mode is the caller's";
}

TEST_F(CameraPathFixture, MissingOrCutShortFilesAddNothingMore) {
  EXPECT_EQ(screen->LoadCameraPath("~absent"), 0);
  EXPECT_TRUE(Track().trackPositions.empty());

  std::string cut = Record(0, 1, {1, 2, 3}) + Record(1, 2, {0, 0, 0, 1});
  cut.resize(cut.size() - 3);
  Write("cut.dat", cut);
  screen->LoadCameraPath("~cut");
  EXPECT_EQ(Track().trackPositions.size(), 1u);
  EXPECT_TRUE(Track().trackRotations.empty()) << "a record cut short adds no key";
}

// Key times whose track time (60 to a unit) would not fit an int, beyond
// INT32_MAX / 60 either way, are skipped with one log line for the file; the
// other keys load as before.
TEST_F(CameraPathFixture, KeysWhoseTrackTimeLeavesTheIntRangeAreSkipped) {
  const struct {
    int32_t time;
    bool kept;
  } times[] = {
      {2, true},          {-3, true},         {35791000, true},   {-35791000, true},  {35791395, false},
      {-35791395, false}, {INT32_MAX, false}, {INT32_MIN, false}, {233333331, false},
  };
  std::string bytes;
  std::vector<int32_t> expected;
  for (const auto& t : times) {
    bytes += Record(t.time % 2 == 0 ? 0 : 1, t.time,
                    t.time % 2 == 0 ? std::vector<float>{1, 2, 3} : std::vector<float>{0, 0, 0, 1});
    if (t.kept) expected.push_back(static_cast<int32_t>(static_cast<float>(t.time) * 60.0f));
  }
  Write("range.dat", bytes);
  LogCapture log(LOG_WARNING);
  screen->LoadCameraPath("~range");
  std::vector<int32_t> loaded = Track().trackPositionTimes;
  loaded.insert(loaded.end(), Track().trackRotationTimes.begin(), Track().trackRotationTimes.end());
  std::sort(loaded.begin(), loaded.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(loaded, expected);
  std::string text = log.Take();
  EXPECT_NE(text.find("CameraPath]Skipped 5 keys whose times are out of range [~range.dat]"), std::string::npos)
      << text;

  // The converter skips them in the track and in the file it writes.
  camera.ClearTrack();
  const std::string export_ =
      "*CONTROL_POS_SAMPLE 233333331 1 2 3\n"
      "*CONTROL_POS_KEY 1 1 2 3\n"
      "*CONTROL_ROT_SAMPLE 99999999999999999999 0 0 1 0.5\n"
      "*CONTROL_ROT_KEY -40000000 0 0 1 0.5\n"
      "*CONTROL_ROT_KEY 2 0 0 1 0.5\n";
  LogCapture convertLog(LOG_WARNING);
  ASSERT_TRUE(ConvertCameraPathText(Write("range.txt", export_), &camera));
  EXPECT_EQ(Track().trackPositionTimes, (std::vector<int32_t>{60}));
  EXPECT_EQ(Track().trackRotationTimes, (std::vector<int32_t>{120}));
  EXPECT_EQ(Read("range.txt.dat").size(), 17u + 21u);
  text = convertLog.Take();
  EXPECT_NE(text.find("CameraPath]Skipped 3 keys whose times are out of range [~range.txt]"), std::string::npos)
      << text;
}

TEST_F(CameraPathFixture, ConverterReadsTagsAfterSpacesAndLineFeedsAndSwapsTheUpAxis) {
  const std::string text =
      "*CONTROL_POS_SAMPLE 2 1.5 -2,5 3\n"
      "\t*CONTROL_POS_SAMPLE 4 9 9 9\n"   // after a tab: part of the word, not a tag
      "*CONTROL_POS_KEY 7 1 2 3 99 99\n"  // extra numbers are ignored words
      "*CONTROL_ROT_KEY 3 0 0 2 0.5\n"
      "*NODE_NAME camera 12\n";
  const std::string path = Write("flight.txt", text);
  ASSERT_TRUE(ConvertCameraPathText(path, &camera));

  ASSERT_EQ(Track().trackPositions.size(), 2u);
  EXPECT_EQ(Track().trackPositionTimes, (std::vector<int32_t>{120, 420}));
  EXPECT_FLOAT_EQ(Track().trackPositions[0].x, 1.5f);
  EXPECT_FLOAT_EQ(Track().trackPositions[0].y, 3.0f);
  EXPECT_FLOAT_EQ(Track().trackPositions[0].z, -2.0f) << "a ',' ends the number";
  EXPECT_FLOAT_EQ(Track().trackPositions[1].y, 3.0f);
  EXPECT_FLOAT_EQ(Track().trackPositions[1].z, 2.0f);
  ASSERT_EQ(Track().trackRotations.size(), 1u);
  // The axis (0, 0, 2) becomes (0, 2, 0): a half-radian turn about y.
  const QUATERNION& q = Track().trackRotations[0];
  EXPECT_NEAR(q.x, 0.0f, 1e-6f);
  EXPECT_NEAR(q.y, std::sin(0.25f), 1e-6f);
  EXPECT_NEAR(q.w, std::cos(0.25f), 1e-6f);

  // The file loads to the same keys.
  const cCameraState converted = Track();
  camera.ClearTrack();
  screen->LoadCameraPath(path.c_str());
  EXPECT_EQ(Track().trackPositionTimes, converted.trackPositionTimes);
  EXPECT_EQ(Track().trackRotationTimes, converted.trackRotationTimes);
  ASSERT_EQ(Track().trackPositions.size(), converted.trackPositions.size());
  for (size_t i = 0; i < converted.trackPositions.size(); ++i) {
    EXPECT_EQ(std::memcmp(&Track().trackPositions[i], &converted.trackPositions[i], sizeof(VECTOR3)), 0) << i;
  }
  EXPECT_EQ(std::memcmp(&Track().trackRotations[0], &q, sizeof(QUATERNION)), 0);
  EXPECT_EQ(Read("flight.txt.dat").size(), 17u * 2 + 21u);
}

TEST_F(CameraPathFixture, AngleJumpsFlipAxisAndOffsetUntilTheNextJump) {
  // Angles 0.5, 0.6, 3.0 (jump), 3.1, 0.9 (jump back) about the export's z.
  const std::string text =
      "*CONTROL_ROT_SAMPLE 0 0 0 1 0.5\n*CONTROL_ROT_SAMPLE 1 0 0 1 0.6\n*CONTROL_ROT_SAMPLE 2 0 0 1 3.0\n"
      "*CONTROL_ROT_SAMPLE 3 0 0 1 3.1\n*CONTROL_ROT_SAMPLE 4 0 0 1 0.9\n";
  ASSERT_TRUE(ConvertCameraPathText(Write("turns.txt", text), &camera));
  ASSERT_EQ(Track().trackRotations.size(), 5u);
  // The offset after 0.6 is 0.1; the jump lowers it by 2.4 to -2.3.
  const float axisSign[] = {1, 1, -1, -1, 1};
  const float angle[] = {0.5f, 0.6f, 0.7f, 0.8f, 0.9f};
  for (size_t i = 0; i < 5; ++i) {
    const QUATERNION& q = Track().trackRotations[i];
    EXPECT_NEAR(q.y, axisSign[i] * std::sin(angle[i] / 2), 1e-5f) << i;
    EXPECT_NEAR(q.w, std::cos(angle[i] / 2), 1e-5f) << i;
  }
}

TEST_F(CameraPathFixture, TextWithoutTagsMakesAnEmptyFileAndAMissingTextKeepsTheOldOne) {
  ASSERT_TRUE(ConvertCameraPathText(Write("plain.txt", "nothing 1 2 3\n"), &camera));
  EXPECT_TRUE(std::filesystem::exists(folder / "plain.txt.dat"));
  EXPECT_TRUE(Read("plain.txt.dat").empty());
  // A missing text leaves a path converted before as it was.
  Write("missing.txt.dat", Record(0, 1, {1, 2, 3}));
  EXPECT_FALSE(ConvertCameraPathText("~missing.txt", &camera));
  EXPECT_EQ(Read("missing.txt.dat").size(), 17u);
  EXPECT_TRUE(Track().trackPositions.empty());
}

// --- picking ---

namespace {

// The camera at (0, 10, 0) looking straight down: right +x, up +z, forward -y.
const float kDownView[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 10, 0, 1};
const float kProjection[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 1, 0, 0, -1, 0};

}  // namespace

TEST(TouchPicking, RaysThroughTheScreenMeetTheTablePlane) {
  float x = -7.0f, z = -7.0f;
  cRoomCamera::PickTablePlane(0.5f, 0.5f, 2.0f, kDownView, kProjection, &x, &z);
  EXPECT_FLOAT_EQ(x, 0.0f);
  EXPECT_FLOAT_EQ(z, 0.0f);

  // The right edge at the top: nx = 0.5, ny = 0.5, so 8 units down the ray
  // moves 4 right and 4 up the screen.
  cRoomCamera::PickTablePlane(1.0f, 0.0f, 2.0f, kDownView, kProjection, &x, &z);
  EXPECT_NEAR(x, 4.0f, 1e-5f);
  EXPECT_NEAR(z, 4.0f, 1e-5f);

  // Looking along the horizon: the ray never meets the plane.
  const float level[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 10, 0, 1};
  x = -7.0f;
  z = -8.0f;
  cRoomCamera::PickTablePlane(0.5f, 0.5f, 2.0f, level, kProjection, &x, &z);
  EXPECT_EQ(x, -7.0f);
  EXPECT_EQ(z, -8.0f);
}

TEST_F(CameraPathFixture, WithoutATouchThePickUsesTheTopLeftCorner) {
  std::memcpy(screen->GetRoomCamera().pickInverseView, kDownView, sizeof kDownView);
  std::memcpy(screen->GetRoomCamera().pickProjection, kProjection, sizeof kProjection);
  float x = 0.0f, z = 0.0f;
  screen->TouchToTablePlane(&x, &z, 2.0f);
  EXPECT_NEAR(x, -4.0f, 1e-5f);
  EXPECT_NEAR(z, 4.0f, 1e-5f);
}
