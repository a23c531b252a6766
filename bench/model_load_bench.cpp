// cDATObject::Load of the generator's 200,000-vertex model (bench/dense, made
// by tools/content/gen_models.py --dense at build time) from memory files,
// beside a plain loop that parses the same bytes into flat arrays with the
// same transforms (positions and normals through the baked matrix, normals
// normalised, indices checked). Runs interleave; the medians and their ratio
// are printed.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "fs/mem_file.h"
#include "kernel/kernel.h"
#include "math/matrix.h"
#include "model/dat_object.h"
#include "model/mesh.h"
#include "model/object_entry.h"

using namespace zqv;

namespace {

constexpr int kRuns = 9;

std::vector<uint8_t> ReadDisk(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The plain parse: one record after another into flat arrays.
struct Flat {
  std::vector<float> positions, normals, uvs, uvs2;
  std::vector<uint32_t> indices;
};

struct Reader {
  const uint8_t* at;
  int32_t Int() {
    int32_t value;
    std::memcpy(&value, at, 4);
    at += 4;
    return value;
  }
  float Float() {
    float value;
    std::memcpy(&value, at, 4);
    at += 4;
    return value;
  }
};

size_t ParsePlain(const std::vector<uint8_t>& bytes, std::vector<Flat>& out) {
  out.clear();
  Reader r{bytes.data() + 8};
  const uint8_t* end = bytes.data() + bytes.size();
  while (end - r.at > 4) {
    Flat& mesh = out.emplace_back();
    r.at += r.Int();  // name
    const int32_t matrixCount = r.Int();
    MATRIX4 composed;
    MatrixIdentity(&composed);
    for (int32_t m = 0; m < matrixCount; ++m) {
      MATRIX4 matrix;
      for (float& f : matrix.m) f = r.Float();
      composed = m == 0 ? matrix : matrix * composed;
    }
    const float* c = composed.m;
    const int32_t v = r.Int();
    mesh.positions.resize(static_cast<size_t>(v) * 3);
    for (int32_t i = 0; i < v; ++i) {
      const float x = r.Float(), y = r.Float(), z = r.Float();
      mesh.positions[3 * i] = x * c[0] + y * c[4] + z * c[8];
      mesh.positions[3 * i + 1] = x * c[1] + y * c[5] + z * c[9];
      mesh.positions[3 * i + 2] = x * c[2] + y * c[6] + z * c[10];
    }
    const int32_t count = r.Int();
    mesh.indices.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
      const uint32_t index = static_cast<uint32_t>(r.Int());
      if (index >= static_cast<uint32_t>(v)) return 0;
      mesh.indices[i] = index;
    }
    if (r.Int() == v) {
      mesh.normals.resize(static_cast<size_t>(v) * 3);
      for (int32_t i = 0; i < v; ++i) {
        const float x = r.Float(), y = r.Float(), z = r.Float();
        float n[3] = {x * c[0] + y * c[4] + z * c[8], x * c[1] + y * c[5] + z * c[9], x * c[2] + y * c[6] + z * c[10]};
        const double squared = double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2];
        const float length = squared > 1e-30 ? static_cast<float>(std::sqrt(squared)) : 1.0f;
        for (int k = 0; k < 3; ++k) mesh.normals[3 * i + k] = n[k] / length;
      }
    }
    if (r.Int() != 0) r.at += r.Int();  // material
    for (std::vector<float>* set : {&mesh.uvs, &mesh.uvs2}) {
      if (r.Int() != v) continue;
      set->resize(static_cast<size_t>(v) * 2);
      for (float& f : *set) f = r.Float();
    }
  }
  return out.size();
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  const std::string folder = ZQV_BENCH_CONTENT "/bench/";
  const std::vector<uint8_t> dat = ReadDisk(folder + "dense.dat");
  const std::vector<uint8_t> mat = ReadDisk(folder + "dense.mat");
  if (dat.size() < 8) {
    std::fprintf(stderr, "no model at %sdense.dat\n", folder.c_str());
    return 1;
  }
  cFileMan_MemData::Register("bench/dense.dat", dat.data(), static_cast<uint32_t>(dat.size()));
  cFileMan_MemData::Register("bench/dense.mat", mat.data(), static_cast<uint32_t>(mat.size()));

  std::vector<double> ours, plain;
  int32_t vertices = 0, indices = 0;
  std::vector<Flat> flat;
  for (int run = 0; run < kRuns; ++run) {
    auto entry = std::make_unique<cObjectEntry>();
    auto start = std::chrono::steady_clock::now();
    {
      cDATObject reader(GetKernel(), entry.get());
      if (reader.Load("bench/", "dense", 0) != 1) {
        std::fprintf(stderr, "load failed\n");
        return 1;
      }
    }
    ours.push_back(Seconds(start));
    vertices = entry->GetFirstMesh()->VertexCount;
    indices = entry->GetFirstMesh()->IndexCount;
    entry.reset();

    start = std::chrono::steady_clock::now();
    if (ParsePlain(dat, flat) != 1) {
      std::fprintf(stderr, "plain parse failed\n");
      return 1;
    }
    plain.push_back(Seconds(start));
  }
  cFileMan_MemData::Unregister("bench/dense.dat");
  cFileMan_MemData::Unregister("bench/dense.mat");

  const double oursMs = 1000.0 * Median(ours), plainMs = 1000.0 * Median(plain);
  std::printf("vertices %d, indices %d, %zu bytes\n", vertices, indices, dat.size());
  std::printf("cDATObject::Load  %8.2f ms\n", oursMs);
  std::printf("plain parse       %8.2f ms\n", plainMs);
  std::printf("ratio %.2f\n", oursMs / plainMs);
  return 0;
}
