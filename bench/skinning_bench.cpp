// cMeshBone::createCPUSkinning of a 20,000-vertex mesh on 30 bones, three
// weights a vertex, beside the same sums in one plain loop over flat arrays
// (positions, normals, coordinates, three bone numbers and weights a vertex,
// the 30 bone matrices built the same way). Runs interleave; the medians and
// their ratio are printed.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "gfx/draw_buffer.h"
#include "gfx/index_buffer.h"
#include "gfx/vertex_buffer.h"
#include "kernel/kernel.h"
#include "math/matrix.h"
#include "model/animation_control.h"
#include "model/bone_weights.h"
#include "model/mesh.h"
#include "model/mesh_bone.h"
#include "model/object_entry.h"

using namespace zqv;

namespace {

constexpr int kVertices = 20000;
constexpr int kBones = 30;
constexpr int kRuns = 15;
constexpr int kRepeats = 20;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

MATRIX4 RandomAffine(std::mt19937& random) {
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  MATRIX4 m;
  MatrixIdentity(&m);
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) m.m[4 * row + column] = unit(random);
  }
  for (int i = 12; i < 15; ++i) m.m[i] = unit(random);
  return m;
}

// The plain form: flat arrays in, flat arrays out.
struct Flat {
  std::vector<float> positions, normals, uvs;  // 3, 3, 4 floats a vertex
  std::vector<int32_t> bones;                  // 3 a vertex
  std::vector<float> weights;                  // 3 a vertex
  std::vector<MATRIX4> offsets, worlds;
  MATRIX4 restInverse;
  std::vector<float> outPositions, outNormals, outUvs;
  std::vector<MATRIX4> palette;
};

void SkinPlain(Flat& f) {
  for (int b = 0; b < kBones; ++b) f.palette[static_cast<size_t>(b)] = f.restInverse * (f.offsets[b] * f.worlds[b]);
  for (int v = 0; v < kVertices; ++v) {
    const float* s = &f.positions[3 * static_cast<size_t>(v)];
    const float* n = &f.normals[3 * static_cast<size_t>(v)];
    float p[3] = {0, 0, 0}, q[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
      const float w = f.weights[3 * static_cast<size_t>(v) + k];
      const float* m = f.palette[static_cast<size_t>(f.bones[3 * static_cast<size_t>(v) + k])].m;
      p[0] += (s[0] * m[0] + s[1] * m[4] + s[2] * m[8] + m[12]) * w;
      p[1] += (s[0] * m[1] + s[1] * m[5] + s[2] * m[9] + m[13]) * w;
      p[2] += (s[0] * m[2] + s[1] * m[6] + s[2] * m[10] + m[14]) * w;
      q[0] += (n[0] * m[0] + n[1] * m[4] + n[2] * m[8]) * w;
      q[1] += (n[0] * m[1] + n[1] * m[5] + n[2] * m[9]) * w;
      q[2] += (n[0] * m[2] + n[1] * m[6] + n[2] * m[10]) * w;
    }
    std::memcpy(&f.outPositions[3 * static_cast<size_t>(v)], p, sizeof(p));
    std::memcpy(&f.outNormals[3 * static_cast<size_t>(v)], q, sizeof(q));
    std::memcpy(&f.outUvs[4 * static_cast<size_t>(v)], &f.uvs[4 * static_cast<size_t>(v)], 4 * sizeof(float));
  }
}

}  // namespace

int main() {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_real_distribution<float> weight(0.05f, 1.0f);

  Flat flat;
  flat.restInverse = RandomAffine(random);
  for (int b = 0; b < kBones; ++b) {
    flat.offsets.push_back(RandomAffine(random));
    flat.worlds.push_back(RandomAffine(random));
  }
  flat.palette.resize(kBones);
  std::vector<GFXVertexBuffer> vertices(kVertices);
  for (int v = 0; v < kVertices; ++v) {
    GFXVertexBuffer& r = vertices[static_cast<size_t>(v)];
    r = GFXVertexBuffer{};
    r.x = unit(random), r.y = unit(random), r.z = unit(random);
    r.nx = unit(random), r.ny = unit(random), r.nz = unit(random);
    r.u = unit(random), r.v = unit(random), r.u2 = unit(random), r.v2 = unit(random);
    flat.positions.insert(flat.positions.end(), {r.x, r.y, r.z});
    flat.normals.insert(flat.normals.end(), {r.nx, r.ny, r.nz});
    flat.uvs.insert(flat.uvs.end(), {r.u, r.v, r.u2, r.v2});
    // Three neighbouring bones along the mesh, as a limb's vertices have.
    const int first = v * (kBones - 2) / kVertices;
    for (int k = 0; k < 3; ++k) {
      flat.bones.push_back(first + k);
      flat.weights.push_back(weight(random));
    }
  }
  flat.outPositions.resize(flat.positions.size());
  flat.outNormals.resize(flat.normals.size());
  flat.outUvs.resize(flat.uvs.size());

  // The same mesh, weights and pose for the skeleton.
  cObjectEntry entry;
  auto* skeleton = new cMeshBone(&entry);
  entry.SetMeshBone(skeleton);
  auto* vb = new cVertexBuffer(GetKernel(), kVertices, 4);
  GFXVertexBuffer* data = vb->LockElements(BUFFER_LOCK_WRITE);
  std::copy(vertices.begin(), vertices.end(), data);
  vb->Unlock();
  auto* ib = new cIndexBuffer(GetKernel(), 3, 4);
  cMesh* mesh = entry.AddMesh("skin", new cDrawBuffer(GetKernel(), vb, ib));
  mesh->BakedInverse = flat.restInverse;
  mesh->SkinnedVertexBuffer = new cVertexBuffer(GetKernel(), kVertices, 4);
  skeleton->boundsCacheReady = true;  // as in play: bounds come from the cache
  cAnimationControl* control = skeleton->getAnimationControl();
  for (int b = 0; b < kBones; ++b) {
    char name[16];
    std::snprintf(name, sizeof(name), "bone%02d", b);
    std::vector<std::pair<int32_t, float>> pairs;
    for (int v = 0; v < kVertices; ++v) {
      for (int k = 0; k < 3; ++k) {
        if (flat.bones[3 * static_cast<size_t>(v) + k] == b)
          pairs.push_back({v, flat.weights[3 * static_cast<size_t>(v) + k]});
      }
    }
    sBoneWeights* weights = mesh->AddSkinWeights(name, static_cast<int32_t>(pairs.size()));
    weights->entries = pairs;
    weights->setOffsetMatrix(flat.offsets[static_cast<size_t>(b)].m);
    sBonePose* pose = control->getPose(name);
    pose->world = flat.worlds[static_cast<size_t>(b)];
    pose->worldValid = true;
  }

  std::vector<double> ours, plain;
  for (int run = 0; run < kRuns; ++run) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRepeats; ++i) skeleton->createCPUSkinning(mesh, control);
    ours.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kRepeats);
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRepeats; ++i) SkinPlain(flat);
    plain.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kRepeats);
  }

  // The two agree.
  const GFXVertexBuffer* skinned = mesh->GetVertexBufferAnimation()->LockElements(BUFFER_LOCK_READ);
  float worst = 0.0f;
  for (int v = 0; v < kVertices; ++v) {
    worst = std::max(worst, std::abs(skinned[v].x - flat.outPositions[3 * static_cast<size_t>(v)]));
    worst = std::max(worst, std::abs(skinned[v].nz - flat.outNormals[3 * static_cast<size_t>(v) + 2]));
  }
  mesh->GetVertexBufferAnimation()->Unlock();

  const double oursMs = 1000.0 * Median(ours), plainMs = 1000.0 * Median(plain);
  std::printf("vertices %d, bones %d, three weights a vertex (largest difference %g)\n", kVertices, kBones, worst);
  std::printf("cMeshBone::createCPUSkinning %8.3f ms\n", oursMs);
  std::printf("plain loop                   %8.3f ms\n", plainMs);
  std::printf("ratio %.2f\n", oursMs / plainMs);
  return 0;
}
