// The tank game's models as the build packs them
// (tools/content/make_tank_content.py): every one reads back with its
// textures, the enemies' animations have their frames (a burst one mesh a
// piece), and no face winds into its solid.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dat_fixture.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "support/log_capture.h"

namespace tank_content_cases {

using namespace dat_test;

TEST(TankContentModels, EachReadsBackWithItsFramesAndTextures) {
  PackageMount package(ZQV_CONTENT_PACKAGE);
  ASSERT_TRUE(package.present) << ZQV_CONTENT_PACKAGE;
  cXKernel* kernel = GetKernel();
  auto textures = std::make_unique<cManTexture>();
  kernel->m_manTexture = textures.get();

  struct Case {
    const char* folder;
    const char* name;
    size_t meshes;
  };
  const std::vector<Case> cases = {
      {"object/minigame/car/tank01/", "tank01", 11},  // seven parts, four turret points
      {"object/minigame/car/tank01/", "tankchain", 1},
      {"object/minigame/car/tank01/", "tankchain2", 1},
      {"object/minigame/car/soldier/", "1_zombie_agressive_walk", 8},
      {"object/minigame/car/soldier/", "7_zombie_agressive_walk", 8},
      {"object/minigame/car/soldier/", "10_zombie_agressive_walk", 8},
      {"object/minigame/car/soldier/", "15_zombie_agressive_walk", 8},
      {"object/minigame/car/soldier/", "18_zombie_agressive_walk", 8},
      {"object/minigame/car/soldier/", "2_zombie_agressive_walk_explosion", 6},
      {"object/minigame/car/soldier/", "3_zombie_agressive_walk_explosion", 6},
      {"object/minigame/car/soldier/", "general_idle", 4},
      {"object/minigame/car/plane/", "plane", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto entry = std::make_unique<cObjectEntry>();
    LogCapture log(LOG_ERROR);
    {
      cDATObject reader(kernel, entry.get());
      ASSERT_EQ(reader.Load(c.folder, c.name, 0), 1);
    }
    const std::string text = log.Take();
    EXPECT_EQ(LogCapture::Count(text, "Assign failed"), 0u) << "every texture its materials name is packed\n" << text;
    const auto meshes = dat_test::Meshes(*entry);
    ASSERT_EQ(meshes.size(), c.meshes);
    for (cMesh* mesh : meshes) {
      EXPECT_NE(mesh->GetTexture(0), nullptr) << mesh->Name;
      const auto v = dat_test::Vertices(*mesh);
      const auto index = dat_test::Indices(*mesh);
      ASSERT_FALSE(index.empty()) << mesh->Name;
      int32_t inward = 0;
      for (size_t t = 0; t + 2 < index.size(); t += 3) {
        const GFXVertexBuffer& a = v[index[t]];
        const GFXVertexBuffer& b = v[index[t + 1]];
        const GFXVertexBuffer& d = v[index[t + 2]];
        const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
        const float wx = d.x - a.x, wy = d.y - a.y, wz = d.z - a.z;
        const float fx = uy * wz - uz * wy, fy = uz * wx - ux * wz, fz = ux * wy - uy * wx;
        if (fx * a.nx + fy * a.ny + fz * a.nz <= 0) ++inward;
      }
      EXPECT_EQ(inward, 0) << mesh->Name << ": triangles winding against their normals";
    }
  }
  kernel->m_manTexture = nullptr;
}

}  // namespace tank_content_cases
