// The animation file of a model: folder + name + ".ani", read after the
// geometry. It gives meshes their bone weights, the object its skeleton and
// animations, and skinned meshes the buffer skinning writes into.
//
// ANI file, little-endian: "AHAF", the version as four decimal digits (1 or
// 2), then three sections. A name is a length (at most 254) and its bytes; a
// flag is one byte, and a list of flagged items ends at a 0 flag.
//   skins:     flagged { mesh name, B, B x { bone name, W, W vertex numbers,
//              W weights, offset matrix } }
//   skeleton:  flagged bones; version 1 { name, unused, parent, unused,
//              unused matrix }, version 2 { name, id, parent, local matrix }
//   animations: A, A x { name, flagged tracks { bone name, K,
//              K x { time in ticks, local matrix } } }
// The whole file is read and checked before the entry changes: anything
// outside the format leaves the entry without skeleton, weights or buffers.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/vertex_buffer.h"
#include "kernel/debug.h"
#include "math/matrix.h"
#include "model/animation_library.h"
#include "model/bone_weights.h"
#include "model/dat_bytes.h"
#include "model/dat_object.h"
#include "model/mesh.h"
#include "model/mesh_bone.h"
#include "model/object_entry.h"

namespace zqv {

// Named apart from the geometry reader's helpers (the files build together).
namespace ani {

constexpr char kAnimationMagic[] = "AHAF";
constexpr int32_t kMaxName = 254;
constexpr size_t kMatrixBytes = 64;
constexpr int32_t kTicksPerFrame = 160;  // ANI_TICKS_PER_FRAME
// Filling the frames between keys could take memory out of all proportion
// to the file: a key past this many frames, or more filled frames than
// kMaxFilledFrames in the whole file, is refused.
constexpr int32_t kMaxFrames = 1 << 16;
constexpr int64_t kMaxFilledFrames = 1 << 18;
// The bytes an item takes at least after its name length, for the checks of
// counts against the bytes left.
constexpr uint64_t kMinSkinBoneBytes = 4 + 4 + kMatrixBytes;
constexpr uint64_t kMinAnimationBytes = 4 + 1;
constexpr uint64_t kKeyBytes = 4 + kMatrixBytes;

struct sSkinBone {
  std::string name;
  std::vector<uint32_t> vertices;
  std::vector<float> weights;
  float offset[16];
};

struct sSkin {
  cMesh* mesh = nullptr;
  std::vector<sSkinBone> bones;
};

struct sFileBone {
  int32_t id = 0;
  int32_t parent = 0;
  std::string name;
  bool hasLocal = false;  // version 2
  MATRIX4 local;
};

struct sTrack {
  std::string bone;
  int32_t frameCount = 0;                         // slots filled: 0 to the last key's
  std::vector<std::pair<int32_t, MATRIX4>> keys;  // (slot, key), one per slot in order
};

struct sFileAnimation {
  std::string name;
  std::vector<sTrack> tracks;
};

struct sAnimationFile {
  std::vector<sSkin> skins;
  std::vector<sFileBone> bones;
  std::vector<sFileAnimation> animations;
};

// Why a file was refused; the log line says where.
struct sRefusal {
  const char* what = nullptr;
  int32_t value = 0;
};

class cAnimationParser {
 public:
  cAnimationParser(cFileCursor& file, cObjectEntry* target, int32_t version)
      : m_file(file), m_target(target), m_version(version) {}

  bool Parse(sAnimationFile* out) { return Skins(out) && Skeleton(out) && Animations(out); }
  const sRefusal& Refusal() const { return m_refusal; }

 private:
  bool Refuse(const char* what, int32_t value = 0) {
    m_refusal = {what, value};
    return false;
  }

  bool Flag(bool* set) {
    const uint8_t* at = m_file.Need(1);
    if (at == nullptr) return Refuse("ends before a flag");
    *set = *at != 0;
    return true;
  }
  bool Int(int32_t* out, const char* what) { return m_file.Int(out) || Refuse(what); }
  bool Matrix(float* out, const char* what) { return m_file.Floats(out, 16) || Refuse(what); }
  // A name ends at its length or at its first zero byte.
  bool Name(std::string* out) {
    int32_t length = 0;
    if (!m_file.Int(&length)) return Refuse("ends before a name");
    if (length < 0 || length > kMaxName) return Refuse("name length out of range", length);
    std::string text;
    if (!m_file.Text(static_cast<size_t>(length), &text)) return Refuse("ends inside a name", length);
    *out = TextUpToZero(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return true;
  }
  // A count of items of at least itemBytes each; a negative count is none.
  bool Count(int32_t* out, uint64_t itemBytes, const char* what) {
    if (!Int(out, what)) return false;
    if (*out < 0) *out = 0;
    if (!m_file.Fits(static_cast<uint64_t>(*out), itemBytes)) return Refuse("count beyond the bytes left", *out);
    return true;
  }

  bool Skins(sAnimationFile* out) {
    bool more = false;
    if (!Flag(&more)) return false;
    while (more) {
      sSkin& skin = out->skins.emplace_back();
      std::string meshName;
      if (!Name(&meshName)) return false;
      skin.mesh = m_target->GetMesh(meshName);
      if (skin.mesh == nullptr)
        return Refuse("skin of a mesh the model lacks", static_cast<int32_t>(out->skins.size()));
      const int32_t vertexCount =
          skin.mesh->GetVertexBuffer() != nullptr ? skin.mesh->GetVertexBuffer()->GetActiveCount() : 0;
      int32_t boneCount = 0;
      if (!Count(&boneCount, kMinSkinBoneBytes, "ends before a bone count")) return false;
      skin.bones.resize(static_cast<size_t>(boneCount));
      for (sSkinBone& bone : skin.bones) {
        if (!Name(&bone.name)) return false;
        int32_t weightCount = 0;
        if (!Count(&weightCount, 8, "ends before a weight count")) return false;
        bone.vertices.resize(static_cast<size_t>(weightCount));
        bone.weights.resize(static_cast<size_t>(weightCount));
        for (uint32_t& vertex : bone.vertices) {
          if (!m_file.UInt(&vertex)) return Refuse("ends inside the vertex numbers");
          if (vertex >= static_cast<uint32_t>(vertexCount)) {
            return Refuse("vertex number beyond the mesh", static_cast<int32_t>(vertex));
          }
        }
        if (weightCount > 0 && !m_file.Floats(bone.weights.data(), bone.weights.size())) {
          return Refuse("ends inside the weights");
        }
        if (!Matrix(bone.offset, "ends inside an offset matrix")) return false;
      }
      if (!Flag(&more)) return false;
    }
    return true;
  }

  bool Skeleton(sAnimationFile* out) {
    bool more = false;
    if (!Flag(&more)) return false;
    while (more) {
      sFileBone& bone = out->bones.emplace_back();
      if (!Name(&bone.name)) return false;
      if (m_version == 1) {
        // Ids follow the file order; the other fields are not used.
        int32_t unused = 0;
        float matrix[16];
        bone.id = static_cast<int32_t>(out->bones.size()) - 1;
        if (!Int(&unused, "ends inside a bone") || !Int(&bone.parent, "ends inside a bone") ||
            !Int(&unused, "ends inside a bone") || !Matrix(matrix, "ends inside a bone matrix")) {
          return false;
        }
        if (bone.parent < 0) bone.parent = -2;
      } else {
        if (!Int(&bone.id, "ends inside a bone") || !Int(&bone.parent, "ends inside a bone") ||
            !Matrix(bone.local.m, "ends inside a bone matrix")) {
          return false;
        }
        bone.hasLocal = true;
      }
      if (!Flag(&more)) return false;
    }
    return true;
  }

  bool Animations(sAnimationFile* out) {
    int32_t animationCount = 0;
    if (!Count(&animationCount, kMinAnimationBytes, "ends before the animation count")) return false;
    out->animations.resize(static_cast<size_t>(animationCount));
    for (sFileAnimation& animation : out->animations) {
      if (!Name(&animation.name)) return false;
      bool more = false;
      if (!Flag(&more)) return false;
      while (more) {
        if (!Track(&animation.tracks.emplace_back())) return false;
        if (!Flag(&more)) return false;
      }
    }
    return true;
  }

  // Keys go to slot time / 160 when that is past the previous key's slot,
  // else to the next slot; the slots between two keys (and before a late
  // first key) hold copies of the earlier key (of the first).
  bool Track(sTrack* track) {
    if (!Name(&track->bone)) return false;
    int32_t keyCount = 0;
    if (!Count(&keyCount, kKeyBytes, "ends before a key count")) return false;
    int32_t previous = -1;
    for (int32_t k = 0; k < keyCount; ++k) {
      int32_t time = 0;
      MATRIX4 key;
      if (!Int(&time, "ends inside a key") || !Matrix(key.m, "ends inside a key")) return false;
      const int32_t wanted = time / kTicksPerFrame;
      const int32_t slot = wanted > previous ? wanted : previous + 1;
      if (slot >= kMaxFrames) return Refuse("key time beyond the frames taken", time);
      m_filled += slot - previous - 1;
      if (m_filled > kMaxFilledFrames) return Refuse("too many frames between keys", time);
      const MATRIX4 fill = previous >= 0 ? track->keys.back().second : key;
      for (int32_t gap = previous + 1; gap < slot; ++gap) track->keys.emplace_back(gap, fill);
      track->keys.emplace_back(slot, key);
      previous = slot;
    }
    track->frameCount = previous + 1;
    return true;
  }

  cFileCursor& m_file;
  cObjectEntry* m_target;
  int32_t m_version;
  int64_t m_filled = 0;  // frames filled between keys so far
  sRefusal m_refusal;
};

}  // namespace ani

int32_t cDATObject::ReadAnimations(const std::string& folder, const std::string& name, int32_t /*dynamic*/) {
  const std::string path = folder + name + ".ani";
  ani::sAnimationFile parsed;
  {
    cFileCursor file(path);
    if (!file.IsOpen()) return 0;
    const uint8_t* header = file.Need(8);
    int32_t version = 0;
    if (header != nullptr && std::memcmp(header, ani::kAnimationMagic, 4) == 0) {
      char versionText[5] = {};
      std::memcpy(versionText, header + 4, 4);
      version = std::atoi(versionText);
    }
    if (version != 1 && version != 2) {
      XLog(LOG_ERROR, "cDATObject", "Invalid animation file [%s]", path.c_str());
      return 0;
    }
    ani::cAnimationParser parser(file, m_target, version);
    if (!parser.Parse(&parsed) || file.Failed()) {
      const ani::sRefusal refusal = file.Failed() ? ani::sRefusal{"the file could not be read", 0} : parser.Refusal();
      XLog(LOG_ERROR, "cDATObject", "Bad animation file [%s]: %s (%d)", path.c_str(), refusal.what, refusal.value);
      return 0;
    }
  }

  // Skins: each bone's weights, cleaned up as they come in.
  for (const ani::sSkin& skin : parsed.skins) {
    for (const ani::sSkinBone& bone : skin.bones) {
      const int32_t count = static_cast<int32_t>(bone.vertices.size());
      sBoneWeights* weights = skin.mesh->AddSkinWeights(bone.name, count);
      for (int32_t i = 0; i < count; ++i) weights->setVertexIndex(i, static_cast<int32_t>(bone.vertices[i]));
      for (int32_t i = 0; i < count; ++i) weights->setWeight(i, bone.weights[static_cast<size_t>(i)]);
      weights->setOffsetMatrix(bone.offset);
      weights->cleanUp();
    }
  }

  // Every file that passed the header gets a skeleton, bones or not.
  delete m_target->GetMeshBone();
  auto* skeleton = new cMeshBone(m_target);
  m_target->SetMeshBone(skeleton);
  for (const ani::sFileBone& bone : parsed.bones) {
    sBone* stored = skeleton->addBone(bone.id, bone.name, bone.parent);
    if (bone.hasLocal) stored->local = bone.local;  // a repeated name keeps its id, takes the later matrix
  }

  cAnimationLibrary* library = skeleton->getAnimationLibrary();
  for (const ani::sFileAnimation& animation : parsed.animations) {
    cAnimation* target = library->getOrAdd(animation.name);
    for (const ani::sTrack& track : animation.tracks) {
      cAnimationTrack* keys = target->addTrack(track.bone);
      target->setFrameCount(track.frameCount);
      for (const auto& [slot, key] : track.keys) *keys->getOrCreateKey(slot) = key;
    }
  }

  // The buffers skinning writes into, for the meshes that have weights.
  for (cMesh* mesh = m_target->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    if (mesh->SkinWeights.empty() || mesh->GetVertexBuffer() == nullptr) continue;
    delete mesh->SkinnedVertexBuffer;
    mesh->SkinnedVertexBuffer = new cVertexBuffer(m_kernel, mesh->GetVertexBuffer()->GetActiveCount(), 4);
  }
  return 1;
}

}  // namespace zqv
