#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "fs/mem_file.h"
#include "phy/geom_handler.h"
#include "support/log_capture.h"
#include "tablephy/xphysics_shapes.h"
#include "tablephy/xphysics_world.h"

namespace {

using namespace zqv;

// Serves "engine_config.xml" from memory while it lives.
class EngineConfig {
 public:
  explicit EngineConfig(const std::string& text) { cFileMan_MemData::RegisterCopy("engine_config.xml", text); }
  ~EngineConfig() { cFileMan_MemData::Unregister("engine_config.xml"); }
};

const char* const kConfig = R"(<?xml version="1.0"?>
<engine>
  <window/>
  <physics>
    <materials>
      <gumi id="gumi" friction="0.4" restitution="0.8"/>
      <m id="ramp" friction="0.9"/>
      <m friction="0.7" restitution="0.7"/>
      <m id="felt" friction="0.5" restitution="0.1"/>
    </materials>
    <materials id="night">
      <m id="gumi" friction="0.2" restitution="0.6"/>
      <m id="glass" friction="0.05" restitution="0.2"/>
    </materials>
  </physics>
</engine>)";

TEST(MaterialsTest, TheDefaultSetIsTheOneWithoutId) {
  EngineConfig config(kConfig);
  XPhysis world;
  const auto& materials = world.getMaterials();
  EXPECT_EQ(materials.size(), 9u);  // seven built-in, "ramp", "felt"
  const sPhysicsMaterial& gumi = materials.at("gumi");
  EXPECT_EQ(gumi.getIndex(), 2);
  EXPECT_FLOAT_EQ(gumi.getFriction(), 0.4f);
  EXPECT_FLOAT_EQ(gumi.getRestitution(), 0.8f);
  // A missing restitution reads 0.0, not the default.
  EXPECT_FLOAT_EQ(materials.at("ramp").getRestitution(), 0.0f);
  EXPECT_EQ(materials.at("ramp").getIndex(), 7);
  EXPECT_EQ(materials.at("felt").getIndex(), 8);
  EXPECT_EQ(materials.count("glass"), 0u);

  const char* builtIn[] = {"lap", "fem", "gumi", "kar", "bumper", "golyo", "wood"};
  for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(materials.at(builtIn[i]).getIndex(), i) << builtIn[i];
  EXPECT_FLOAT_EQ(materials.at("wood").getFriction(), 0.1f);
  EXPECT_FLOAT_EQ(materials.at("wood").getRestitution(), 0.3f);
}

TEST(MaterialsTest, ANamedSetTakesOnlyItsOwnElements) {
  EngineConfig config(kConfig);
  XPhysis world;
  LogCapture log(LOG_INFO);
  world.loadMaterials("night");
  const auto& materials = world.getMaterials();
  EXPECT_EQ(materials.size(), 8u);
  EXPECT_EQ(materials.at("gumi").getIndex(), 2);
  EXPECT_FLOAT_EQ(materials.at("gumi").getFriction(), 0.2f);
  EXPECT_EQ(materials.at("glass").getIndex(), 7);
  EXPECT_EQ(materials.count("ramp"), 0u);
  EXPECT_EQ(LogCapture::Count(log.Take(), "reloadMaterial()"), 1u);
}

TEST(MaterialsTest, WithoutTheFileOnlyTheBuiltInNamesRemain) {
  LogCapture log(LOG_INFO);
  XPhysis world;
  EXPECT_EQ(world.getMaterials().size(), 7u);
  EXPECT_EQ(LogCapture::Count(log.Take(), "reloadMaterial()"), 1u);
}

TEST(MaterialsTest, TheEngineGetsDiagonalsAndGeometricMeans) {
  EngineConfig config(kConfig);
  XPhysis world;
  const phy::c_geom_handler* handler = world.getGeomHandler();
  const int32_t gumi = world.getMaterial("gumi").getIndex();
  const int32_t ramp = world.getMaterial("ramp").getIndex();
  const phy::surface_pair& own = handler->get_surface_pair(gumi, gumi);
  EXPECT_EQ(own.flags, 1u);
  EXPECT_FLOAT_EQ(own.friction, 0.4f);
  EXPECT_FLOAT_EQ(own.anisotropy, 1.0f);
  EXPECT_FLOAT_EQ(own.restitution, 0.8f);
  // 0.4 with 0.9 mixes to 0.6; restitution 0.8 with 0.0 to 0.
  const phy::surface_pair& mixed = handler->get_surface_pair(gumi, ramp);
  EXPECT_NEAR(mixed.friction, 0.6f, 1e-6f);
  EXPECT_FLOAT_EQ(mixed.restitution, 0.0f);
  EXPECT_NEAR(handler->get_surface_pair(ramp, gumi).friction, 0.6f, 1e-6f);
}

TEST(MaterialsTest, LookupsAndRegistration) {
  XPhysis world;
  // An unknown name read by an object gets index 0 and the defaults.
  sPhysicsMaterial& unknown = world.getMaterial("velvet");
  EXPECT_EQ(unknown.getIndex(), 0);
  EXPECT_FLOAT_EQ(unknown.getFriction(), 0.1f);
  EXPECT_FLOAT_EQ(unknown.getRestitution(), 0.3f);
  // Registration numbers on from the built-in names; a known name keeps its number.
  EXPECT_EQ(world.registerMaterial("steel")->getIndex(), 7);
  EXPECT_EQ(world.registerMaterial("gumi")->getIndex(), 2);
  EXPECT_EQ(world.registerMaterial("velvet")->getIndex(), 0);

  // The borrowed index keeps the values of the material that owns it.
  world.getMaterial("lap").setFriction(0.05f);
  world.getMaterial("velvet").setFriction(0.9f);
  world.applyMaterials();
  EXPECT_FLOAT_EQ(world.getGeomHandler()->get_surface_pair(0, 0).friction, 0.05f);
}

TEST(MaterialsTest, AThirtyThirdNameIsRefused) {
  XPhysis world;
  for (int i = 7; i < 32; ++i) ASSERT_NE(world.registerMaterial("m" + std::to_string(i)), nullptr);
  LogCapture log(LOG_ERROR);
  EXPECT_EQ(world.registerMaterial("one_too_many"), nullptr);
  EXPECT_EQ(world.getMaterials().count("one_too_many"), 0u);
  EXPECT_EQ(LogCapture::Count(log.Take(), "[one_too_many] not registered"), 1u);
  // Objects naming it read index 0.
  EXPECT_EQ(world.getMaterial("one_too_many").getIndex(), 0);
}

TEST(MaterialsTest, ObjectsTakeTheIndexOfTheirMaterial) {
  EngineConfig config(kConfig);
  XPhysis world;
  auto* ball = new XPhysis_Ball(&world, "ball0", PHY_OBJECT_DYNAMICS);
  EXPECT_EQ(ball->getMaterialName(), "golyo");
  EXPECT_EQ(ball->getGeom()->material, 5u);
  ball->setMaterial("felt");
  EXPECT_EQ(ball->getGeom()->material, 8u);
  // A reload renumbers: "felt" is gone and reads index 0.
  world.loadMaterials("night");
  EXPECT_EQ(ball->getGeom()->material, 0u);
}

TEST(MaterialsTest, TheGameConfigNamesEveryBuiltInMaterialWithBothValues) {
  std::ifstream file(ZQV_SOURCE_DIR "/content/engine_config.xml");
  std::stringstream text;
  text << file.rdbuf();
  ASSERT_FALSE(text.str().empty());
  EngineConfig config(text.str());
  XPhysis world;
  const auto& materials = world.getMaterials();
  EXPECT_EQ(materials.size(), 7u);
  for (const char* name : {"lap", "fem", "gumi", "kar", "bumper", "golyo", "wood"}) {
    EXPECT_GT(materials.at(name).getFriction(), 0.0f) << name;
    EXPECT_GT(materials.at(name).getRestitution(), 0.0f) << name;
  }
  EXPECT_NEAR(materials.at("lap").getFriction(), 0.05f, 0.02f);
  EXPECT_NEAR(materials.at("gumi").getRestitution(), 0.75f, 0.05f);
}

}  // namespace

TEST(PhysicsMaterialRecord, DefaultsExactValuesAndIndependentCopies) {
  const sPhysicsMaterial fresh;
  EXPECT_EQ(fresh.getFriction(), 0.1f);
  EXPECT_EQ(fresh.getRestitution(), 0.3f);
  EXPECT_EQ(fresh.getIndex(), 0);

  sPhysicsMaterial material;
  material.setFriction(2.5f);
  material.setRestitution(-0.75f);
  material.setIndex(-1);
  EXPECT_EQ(material.getFriction(), 2.5f) << "stored as given, no clamping";
  EXPECT_EQ(material.getRestitution(), -0.75f);
  EXPECT_EQ(material.getIndex(), -1);

  sPhysicsMaterial copy = material;
  copy.setFriction(0.5f);
  EXPECT_EQ(material.getFriction(), 2.5f) << "a copy is independent of its source";
  EXPECT_EQ(copy.getRestitution(), -0.75f);
  EXPECT_EQ(copy.getIndex(), -1);
}
