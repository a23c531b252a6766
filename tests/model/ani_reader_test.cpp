// The animation file reader over byte fixtures made here: sections, both
// skeleton versions, key slots and frame counts, which meshes get animation
// buffers, every way a file fails, and the generated arm read back.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dat_fixture.h"
#include "gfx/vertex_buffer.h"
#include "model/animation_library.h"
#include "model/bone_weights.h"
#include "model/mesh_bone.h"
#include "support/log_capture.h"

namespace ani_reader_cases {

using namespace dat_test;

// ANI bytes by section, little-endian.
struct Ani {
  Bytes bytes;
  explicit Ani(const char* version = "0002") { bytes.Raw("AHAF").Raw(version); }

  Ani& Flag(bool more) {
    bytes.data.push_back(more ? 1 : 0);
    return *this;
  }
  Ani& Name(const std::string& name) {
    bytes.Sized(name);
    return *this;
  }
  // One skin block (flag first): (bone, vertices, weights) each with offset T(bone number + 1).
  struct SkinBone {
    std::string bone;
    std::vector<uint32_t> vertices;
    std::vector<float> weights;
    std::optional<int32_t> count = std::nullopt;
  };
  Ani& Skin(const std::string& mesh, const std::vector<SkinBone>& bones) {
    Flag(true).Name(mesh);
    bytes.I32(static_cast<int32_t>(bones.size()));
    float n = 0;
    for (const SkinBone& b : bones) {
      Name(b.bone);
      bytes.I32(b.count.value_or(static_cast<int32_t>(b.vertices.size())));
      for (uint32_t v : b.vertices) bytes.U32(v);
      bytes.Floats(b.weights);
      bytes.Matrix(Translation(++n, 0, 0));
    }
    return *this;
  }
  Ani& BoneV1(const std::string& name, int32_t parent) {
    Flag(true).Name(name);
    bytes.I32(77).I32(parent).I32(88).Matrix(Translation(5, 5, 5));
    return *this;
  }
  Ani& BoneV2(const std::string& name, int32_t id, int32_t parent, const MATRIX4& local) {
    Flag(true).Name(name);
    bytes.I32(id).I32(parent).Matrix(local);
    return *this;
  }
  // A track (flag first) of keys at the times, key i = T(i + 1, 0, 0).
  Ani& Track(const std::string& bone, const std::vector<int32_t>& times) {
    Flag(true).Name(bone);
    bytes.I32(static_cast<int32_t>(times.size()));
    for (size_t i = 0; i < times.size(); ++i) bytes.I32(times[i]).Matrix(Translation(static_cast<float>(i + 1), 0, 0));
    return *this;
  }
  // Keys 160 ticks apart from 0.
  Ani& Track(const std::string& bone, int32_t keys) {
    std::vector<int32_t> times;
    for (int32_t i = 0; i < keys; ++i) times.push_back(160 * i);
    return Track(bone, times);
  }
};

// A model of two meshes, "skin" and "rigid", of three vertices each.
struct AniReader : testing::Test {
  MemFiles files;
  std::unique_ptr<LogCapture> log;
  std::unique_ptr<cObjectEntry> entry;

  void SetUp() override {
    log = std::make_unique<LogCapture>(LOG_ERROR);
    DatRecord skin;
    skin.name = "skin";
    DatRecord rigid;
    rigid.name = "rigid";
    files.Put("ani/model.dat", DatFile({skin, rigid}, 3));
  }
  // Loads the model with these ANI bytes beside it; the load must succeed.
  void Load(const Bytes& ani) {
    cFileMan_MemData::Unregister("ani/model.ani");
    cFileMan_MemData::RegisterCopy("ani/model.ani", ani.data);
    entry = std::make_unique<cObjectEntry>();
    cDATObject reader(GetKernel(), entry.get());
    ASSERT_EQ(reader.Load("ani/", "model", 0), 1);
  }
  void TearDown() override {
    cFileMan_MemData::Unregister("ani/model.ani");
    entry.reset();
    log.reset();
  }
  cMeshBone* Skeleton() { return entry->GetMeshBone(); }
  cMesh* Mesh(const char* name) { return entry->GetMesh(name); }
  const MATRIX4* Key(const std::string& animation, const std::string& bone, int32_t frame) {
    cAnimation* found = Skeleton()->getAnimationLibrary()->find(animation);
    if (found == nullptr || found->tracks.count(bone) == 0) return nullptr;
    return found->tracks[bone]->getKey(frame);
  }
};

TEST_F(AniReader, EmptySectionsGiveASkeletonWithoutBonesOrAnimations) {
  Ani ani;
  ani.Flag(false).Flag(false).bytes.I32(0);
  Load(ani.bytes);
  ASSERT_NE(Skeleton(), nullptr);
  EXPECT_TRUE(Skeleton()->bones.empty());
  EXPECT_TRUE(Skeleton()->getAnimationLibrary()->getNames().empty());
  for (const char* mesh : {"skin", "rigid"}) EXPECT_EQ(Mesh(mesh)->GetVertexBufferAnimation(), nullptr) << mesh;

  cObjectEntry other;
  cDATObject reader(GetKernel(), &other);
  EXPECT_EQ(reader.ReadAnimations("ani/", "model", 0), 1);
  EXPECT_EQ(reader.ReadAnimations("ani/", "missing", 0), 0) << "no file";
}

TEST_F(AniReader, VersionOneNumbersBonesInFileOrderWithIdentityLocals) {
  Ani ani("0001");
  ani.Flag(false).BoneV1("root", -1).BoneV1("arm", 0).BoneV1("loose", -7).Flag(false).bytes.I32(0);
  Load(ani.bytes);
  struct Expected {
    const char* name;
    int32_t id;
    int32_t parent;
  };
  for (const Expected e : {Expected{"root", 0, -2}, Expected{"arm", 1, 0}, Expected{"loose", 2, -2}}) {
    sBone* bone = Skeleton()->findBone(e.name);
    ASSERT_NE(bone, nullptr) << e.name;
    EXPECT_EQ(bone->id, e.id) << e.name;
    EXPECT_EQ(bone->parentId, e.parent) << e.name;
    ExpectMatrixNear(bone->local, Identity(), 0, e.name);
  }
}

TEST_F(AniReader, VersionTwoBoneNamedTwiceKeepsItsIdAndTakesTheLaterMatrix) {
  Ani ani;
  ani.Flag(false)
      .BoneV2("hip", 4, -1, Translation(1, 0, 0))
      .BoneV2("knee", 5, 4, Translation(0, 1, 0))
      .BoneV2("hip", 9, 7, Translation(2, 0, 0))
      .Flag(false)
      .bytes.I32(0);
  Load(ani.bytes);
  sBone* hip = Skeleton()->findBone("hip");
  ASSERT_NE(hip, nullptr);
  EXPECT_EQ(hip->id, 4);
  EXPECT_EQ(hip->parentId, -1);
  ExpectMatrixNear(hip->local, Translation(2, 0, 0), 0, "hip");
  EXPECT_EQ(Skeleton()->findBone("knee")->parentId, 4);
  ExpectMatrixNear(Skeleton()->findBone("knee")->local, Translation(0, 1, 0), 0, "knee");
}

TEST_F(AniReader, KeysGoToTheirSlots) {
  struct Case {
    const char* name;
    std::vector<int32_t> times;
    std::vector<float> slots;  // the key (its x translation) each slot holds
  };
  const Case cases[] = {
      {"160 ticks apart from 0", {0, 160, 320}, {1, 2, 3}},
      {"a gap copies the earlier key", {0, 480}, {1, 1, 1, 2}},
      {"a late first key fills the slots before it", {320, 480}, {1, 1, 1, 2}},
      {"a key that is not past the previous slot takes the next", {0, 80, 100}, {1, 2, 3}},
      {"negative times start at slot 0", {-500, 0}, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ani ani;
    ani.Flag(false).Flag(false).bytes.I32(1);
    ani.Name("walk").Track("bone", c.times).Flag(false);
    Load(ani.bytes);
    cAnimation* walk = Skeleton()->getAnimationLibrary()->find("walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->frameCount, static_cast<int32_t>(c.slots.size())) << "the frame count covers the last slot";
    for (size_t slot = 0; slot < c.slots.size(); ++slot) {
      const MATRIX4* key = Key("walk", "bone", static_cast<int32_t>(slot));
      ASSERT_NE(key, nullptr) << "slot " << slot;
      EXPECT_EQ(key->m[12], c.slots[slot]) << "slot " << slot;
    }
    EXPECT_EQ(Key("walk", "bone", static_cast<int32_t>(c.slots.size())), nullptr);
  }
}

TEST_F(AniReader, FrameCountsAndRepeatedNames) {
  Ani ani;
  ani.Flag(false).Flag(false).bytes.I32(3);
  ani.Name("walk").Track("a", 10).Track("b", 12).Flag(false);
  ani.Name("run").Track("a", 4).Flag(false);
  ani.Name("walk").Track("a", 2).Flag(false);  // continues "walk"; "a" gets a new track
  Load(ani.bytes);
  cAnimationLibrary* library = Skeleton()->getAnimationLibrary();
  EXPECT_EQ(library->getNames(), (std::vector<std::string>{"walk", "run"}));
  EXPECT_EQ(library->find("walk")->frameCount, 12);
  EXPECT_EQ(library->find("run")->frameCount, 4);
  EXPECT_EQ(library->find("walk")->tracks["a"]->keyCount, 2);
}

TEST_F(AniReader, OnlySkinnedMeshesGetAnimationBuffers) {
  Ani ani;
  ani.Skin("skin", {{"b", {2, 0}, {0.25f, 0.5f}}, {"a", {1}, {1.0f}}}).Flag(false).Flag(false).bytes.I32(0);
  Load(ani.bytes);
  cMesh* skin = Mesh("skin");
  ASSERT_NE(skin->GetVertexBufferAnimation(), nullptr);
  EXPECT_EQ(skin->GetVertexBufferAnimation()->GetElementCount(), skin->GetVertexBuffer()->GetElementCount());
  EXPECT_EQ(Mesh("rigid")->GetVertexBufferAnimation(), nullptr);
  EXPECT_TRUE(Mesh("rigid")->SkinWeights.empty());
  sBoneWeights* b = skin->GetSkinWeights("b");
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->count, 2);
  EXPECT_EQ(b->entries[0], (std::pair<int32_t, float>{0, 0.5f})) << "sorted by vertex";
  EXPECT_EQ(b->entries[1], (std::pair<int32_t, float>{2, 0.25f}));
  ExpectMatrixNear(b->offset, Translation(1, 0, 0), 0, "b's offset");
  ExpectMatrixNear(skin->GetSkinWeights("a")->offset, Translation(2, 0, 0), 0, "a's offset");
}

TEST_F(AniReader, FilesOutsideTheFormatLeaveTheEntryAlone) {
  const std::string longName(255, 'n');
  auto valid = [] {
    Ani ani;
    ani.Skin("skin", {{"a", {0, 1}, {0.5f, 0.5f}}}).Flag(false);
    ani.BoneV2("a", 0, -1, Identity()).Flag(false);
    ani.bytes.I32(1);
    ani.Name("walk").Track("a", 3).Flag(false);
    return ani.bytes;
  };
  struct Case {
    std::string name;
    Bytes bytes;
    const char* line;
  };
  std::vector<Case> cases;
  {
    Ani ani("0003");
    ani.Flag(false).Flag(false).bytes.I32(0);
    cases.push_back({"version 3", ani.bytes, "Invalid animation file [ani/model.ani]"});
  }
  {
    Bytes bytes;
    bytes.Raw("AHOF0002");
    bytes.data.insert(bytes.data.end(), {0, 0, 0, 0, 0, 0});
    cases.push_back({"another magic", bytes, "Invalid animation file"});
  }
  {
    Ani ani;
    ani.Skin("nothing", {{"a", {0}, {1.0f}}}).Flag(false).Flag(false).bytes.I32(0);
    cases.push_back({"a skin of no mesh", ani.bytes, "skin of a mesh the model lacks"});
  }
  {
    Ani ani;
    ani.Skin("skin", {{"a", {0, 3}, {0.5f, 0.5f}}}).Flag(false).Flag(false).bytes.I32(0);
    cases.push_back({"a vertex number at the vertex count", ani.bytes, "vertex number beyond the mesh (3)"});
  }
  {
    Ani ani;
    ani.Skin("skin", {{"a", {0}, {1.0f}, 1000}}).Flag(false).Flag(false).bytes.I32(0);
    cases.push_back({"a weight count beyond the bytes left", ani.bytes, "count beyond the bytes left (1000)"});
  }
  {
    Ani ani;
    ani.Flag(false).Flag(false).bytes.I32(50);
    cases.push_back({"an animation count beyond the bytes left", ani.bytes, "count beyond the bytes left (50)"});
  }
  {
    Ani ani;
    ani.Flag(false).BoneV2(longName, 0, -1, Identity()).Flag(false).bytes.I32(0);
    cases.push_back({"a name of 255 bytes", ani.bytes, "name length out of range (255)"});
  }
  {
    Ani ani;
    ani.Flag(false).Flag(false).bytes.I32(1);
    ani.Name("walk").Track("a", std::vector<int32_t>{0, 160 * 70000}).Flag(false);
    cases.push_back({"a key past the frames taken", ani.bytes, "key time beyond the frames taken"});
  }
  const Bytes whole = valid();
  for (size_t cut = 8; cut < whole.size(); cut += 3) {
    Bytes bytes;
    bytes.data.assign(whole.data.begin(), whole.data.begin() + static_cast<std::ptrdiff_t>(cut));
    cases.push_back({"cut at " + std::to_string(cut), bytes, "Bad animation file"});
  }

  Load(whole);
  ASSERT_NE(Skeleton(), nullptr) << "the whole file reads";
  EXPECT_EQ(log->Take().find("animation file"), std::string::npos);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.reset();  // one capture at a time
    log = std::make_unique<LogCapture>(LOG_ERROR);
    Load(c.bytes);
    EXPECT_EQ(Skeleton(), nullptr);
    for (const char* mesh : {"skin", "rigid"}) {
      EXPECT_TRUE(Mesh(mesh)->SkinWeights.empty()) << mesh;
      EXPECT_EQ(Mesh(mesh)->GetVertexBufferAnimation(), nullptr) << mesh;
    }
    const std::string text = log->Take();
    EXPECT_EQ(LogCapture::Count(text, c.line), 1u) << text;
  }

  // 254 bytes is still a name.
  Ani ani;
  ani.Flag(false).BoneV2(std::string(254, 'n'), 0, -1, Identity()).Flag(false).bytes.I32(0);
  Load(ani.bytes);
  ASSERT_NE(Skeleton(), nullptr);
  EXPECT_NE(Skeleton()->findBone(std::string(254, 'n')), nullptr);
}

TEST(GeneratedArm, ReadsBackWithItsBonesWeightsAndAnimation) {
  PackageMount package(ZQV_CONTENT_PACKAGE);
  ASSERT_TRUE(package.present) << ZQV_CONTENT_PACKAGE;
  cObjectEntry entry;
  {
    cDATObject reader(GetKernel(), &entry);
    ASSERT_EQ(reader.Load("object/test/", "arm", 0), 1);
  }
  cMeshBone* skeleton = entry.GetMeshBone();
  ASSERT_NE(skeleton, nullptr);
  ASSERT_EQ(skeleton->bones.size(), 2u);
  EXPECT_EQ(skeleton->findBone("upper")->parentId, -1);
  EXPECT_EQ(skeleton->findBone("lower")->parentId, skeleton->findBone("upper")->id);
  ExpectMatrixNear(skeleton->findBone("lower")->local, Translation(0, 1, 0), 0, "lower bind pose");
  cAnimation* bend = skeleton->getAnimationLibrary()->find("bend");
  ASSERT_NE(bend, nullptr);
  EXPECT_EQ(bend->frameCount, 11);
  EXPECT_EQ(bend->tracks.size(), 2u);

  cMesh* arm = entry.GetMesh("arm");
  ASSERT_NE(arm, nullptr);
  ASSERT_NE(arm->GetVertexBufferAnimation(), nullptr);
  EXPECT_EQ(arm->GetVertexBufferAnimation()->GetElementCount(), 36);
  ASSERT_EQ(arm->SkinWeights.size(), 2u);
  // Every vertex's weights sum to 1.
  std::vector<float> sums(36, 0.0f);
  for (const auto& [bone, weights] : arm->SkinWeights) {
    for (const auto& [vertex, weight] : weights->entries) sums[static_cast<size_t>(vertex)] += weight;
  }
  for (size_t v = 0; v < sums.size(); ++v) EXPECT_NEAR(sums[v], 1.0f, 1e-6f) << "vertex " << v;
}

}  // namespace ani_reader_cases
