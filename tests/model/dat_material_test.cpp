// The MAT reader and the material binding: texture names derived from the
// file name, lookup by name, files of the wrong kind or cut short, the
// texture manager asked once per material and slot, failures logged per mesh
// and slot, and atlas items moving a mesh's coordinates.
#include "model/dat_material.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dat_fixture.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "model/atlas_item.h"
#include "model/atlas_lookup.h"
#include "support/log_capture.h"

namespace dat_material_cases {

using namespace dat_test;

std::string Line(LogLevel level, const char* tag, const std::string& text) {
  return cXDebug::BuildLine(level, tag, text.c_str());
}

struct MaterialTest : testing::Test {
  cXKernel* kernel = GetKernel();
  std::unique_ptr<cManTexture> textures = std::make_unique<cManTexture>();
  MemFiles files;
  // Destroyed first: its meshes let go of their textures before the manager goes.
  std::unique_ptr<cObjectEntry> entry = std::make_unique<cObjectEntry>();

  void SetUp() override { kernel->m_manTexture = textures.get(); }
  void TearDown() override {
    entry.reset();
    kernel->m_manTexture = nullptr;
  }

  // A model of one triangle per material name ("" for a mesh without
  // material), meshes named m0, m1, ...
  void PutModel(const std::string& name, const Bytes& mat, const std::vector<std::string>& materials) {
    files.Put("mat/" + name + ".mat", mat);
    std::vector<DatRecord> records;
    for (size_t i = 0; i < materials.size(); ++i) {
      DatRecord record;
      record.name = "m" + std::to_string(i);
      if (!materials[i].empty()) record.material = materials[i];
      record.uvs = {0.1f, 0.2f, 1.0f, 0.0f, 0.5f, 1.0f};
      records.push_back(record);
    }
    files.Put("mat/" + name + ".dat", DatFile(records));
  }
  int32_t Load(const std::string& name) {
    cDATObject reader(kernel, entry.get());
    return reader.Load("mat/", name, 0);
  }
  cMesh* MeshAt(size_t index) { return Meshes(*entry)[index]; }
  cTexture* Made(const std::string& name) { return textures->Create(name, 1, 2, 2, MANAGER_STATIC); }
};

TEST_F(MaterialTest, TextureNamesFromTheFileName) {
  files.Put("mat/names.mat", MatFile({{"wood", "wood_diffuse.tga"},
                                      {"a", "a_diffuse_diffuse_x.png"},
                                      {"brick", "maps/brick.old.tga"},
                                      {"", "maps/brick.old.tga"},
                                      {"plain", "plain.tga"},
                                      {"dup", "first.tga"},
                                      {"dup", "second.tga"},
                                      {"untextured", ""},
                                      {std::string("ze\0ro", 5), std::string("t\0ail.tga", 9)}}));
  cDATObject reader(kernel, entry.get());
  ASSERT_EQ(reader.ReadMaterials("mat/", "names", 0), 1);

  struct Expected {
    const char* name;  // null: a nameless record
    const char* slot0;
    const char* slot1;
  };
  const std::vector<Expected> expected = {
      {"wood", "wood_diffuse", "wood_normal"},
      {"a", "a_diffuse_diffuse_x", "a_diffuse_normal"},
      {"brick", "maps/brick", ""},
      {nullptr, "maps/brick.old", ""},
      {"plain", "plain", ""},
      {"dup", "first", ""},
      {"dup", "second", ""},
      {"untextured", "", ""},
      {"ze", "t", ""},
  };
  size_t i = 0;
  for (cDatMaterial* record = reader.GetMaterials(); record != nullptr; record = record->next.get(), ++i) {
    ASSERT_LT(i, expected.size());
    SCOPED_TRACE(i);
    if (expected[i].name == nullptr) {
      EXPECT_EQ(record->GetName(), nullptr);
    } else {
      ASSERT_NE(record->GetName(), nullptr);
      EXPECT_STREQ(record->GetName(), expected[i].name);
    }
    EXPECT_EQ(record->textureNames[0], expected[i].slot0);
    EXPECT_EQ(record->textureNames[1], expected[i].slot1);
    EXPECT_EQ(record->textureNames[2], "");
    EXPECT_EQ(record->textureNames[3], "");
    for (cTexture* cached : record->cachedTextures) EXPECT_EQ(cached, nullptr);
  }
  EXPECT_EQ(i, expected.size());

  cDatMaterial* list = reader.GetMaterials();
  EXPECT_EQ(list->Find("dup")->textureNames[0], "first") << "the first of two equal names";
  EXPECT_EQ(list->Find(""), nullptr) << "nameless records are never found";
  EXPECT_EQ(list->Find("missing"), nullptr);
  EXPECT_STREQ(list->Find("ze")->GetName(), "ze");
}

TEST_F(MaterialTest, WhatTheFileHoldsDecidesTheLoad) {
  Bytes stray4 = MatFile({{"wood", "wood.tga"}});
  stray4.U32(0x01020304);
  Bytes stray1 = MatFile({{"wood", "wood.tga"}});
  stray1.Raw("x");
  Bytes magicOnly;
  magicOnly.Raw("AHMF0001");
  Bytes otherMagic;
  otherMagic.Raw("AHMF0002").Sized("wood").Sized("wood.tga");
  Bytes shortMagic;
  shortMagic.Raw("AHMF");
  struct Case {
    const char* what;
    std::optional<Bytes> file;  // none: no ".mat" file
    int32_t result;
    size_t records;
    const char* error;  // the logged line's text, when one is logged
  };
  const std::vector<Case> cases = {
      {"no file: no materials", std::nullopt, 1, 0, nullptr},
      {"only the magic", magicOnly, 1, 0, nullptr},
      {"four stray bytes", stray4, 1, 1, nullptr},
      {"one stray byte", stray1, 1, 1, nullptr},
      {"another magic", otherMagic, 0, 0, "Invalid Material File [AHMF0002]"},
      {"a magic cut short", shortMagic, 0, 0, "Invalid Material File [AHMF]"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "case" + std::to_string(n++);
    if (c.file) files.Put("mat/" + name + ".mat", *c.file);
    LogCapture log(LOG_ERROR);
    cDATObject reader(kernel, entry.get());
    EXPECT_EQ(reader.ReadMaterials("mat/", name, 0), c.result);
    size_t records = 0;
    for (cDatMaterial* r = reader.GetMaterials(); r != nullptr; r = r->next.get()) ++records;
    if (c.result == 1) {
      EXPECT_EQ(records, c.records);
    }
    const std::string text = log.Take();
    if (c.error != nullptr) {
      EXPECT_EQ(LogCapture::Count(text, Line(LOG_ERROR, "gfxDatObject", c.error)), 1u) << text;
    } else {
      EXPECT_EQ(LogCapture::Count(text, "gfxDatObject]"), 0u) << text;
    }
  }

  // A wrong magic fails the whole model, geometry or not.
  PutModel("wrong", otherMagic, {"wood"});
  EXPECT_EQ(Load("wrong"), 0);
  EXPECT_EQ(entry->GetFirstMesh(), nullptr);
}

TEST_F(MaterialTest, ARecordCutShortFailsTheMaterials) {
  const Bytes whole = MatFile({{"first", "first.tga"}, {"second", "second_diffuse.tga"}});
  const size_t secondStart = MatFile({{"first", "first.tga"}}).size();
  for (size_t cut = secondStart; cut < whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    Bytes part;
    part.data.assign(whole.data.begin(), whole.data.begin() + static_cast<std::ptrdiff_t>(cut));
    const std::string name = "cut" + std::to_string(cut);
    files.Put("mat/" + name + ".mat", part);
    LogCapture log(LOG_ERROR);
    cDATObject reader(kernel, entry.get());
    // Up to four bytes after the last whole record are stray bytes.
    const bool stray = cut - secondStart <= 4;
    EXPECT_EQ(reader.ReadMaterials("mat/", name, 0), stray ? 1 : 0);
    EXPECT_EQ(LogCapture::Count(log.Take(),
                                Line(LOG_ERROR, "gfxDatObject", "Material file cut short [mat/" + name + ".mat]")),
              stray ? 0u : 1u);
  }
}

TEST_F(MaterialTest, AMissingTextureIsLoggedPerMeshAndSlot) {
  PutModel("missing", MatFile({{"wood", "wood_diffuse.tga"}, {"plain", "plain.tga"}}),
           {"wood", "wood", "plain", "nowhere", ""});
  LogCapture log(LOG_ERROR);
  ASSERT_EQ(Load("missing"), 1);
  const std::string text = log.Take();
  for (const char* line : {"Assign failed [m0][wood][wood_diffuse]", "Assign failed [m0][wood][wood_normal]",
                           "Assign failed [m1][wood][wood_diffuse]", "Assign failed [m1][wood][wood_normal]",
                           "Assign failed [m2][plain][plain]"}) {
    EXPECT_EQ(LogCapture::Count(text, Line(LOG_ERROR, "cDATObject", line)), 1u) << line << "\n" << text;
  }
  EXPECT_EQ(LogCapture::Count(text, "Assign failed"), 5u) << "an unknown material and no material log nothing";
  for (cMesh* mesh : Meshes(*entry)) {
    for (uint32_t slot = 0; slot < 8; ++slot) EXPECT_EQ(mesh->GetTexture(slot), nullptr);
  }
}

TEST_F(MaterialTest, TheTextureManagerIsAskedOncePerMaterialAndSlot) {
  cTexture* woodDiffuse = Made("wood_diffuse");
  cTexture* woodNormal = Made("wood_normal");
  cTexture* metal = Made("metal");
  PutModel("shared", MatFile({{"wood", "wood_diffuse.tga"}, {"metal", "metal.png"}}),
           {"wood", "wood", "metal", "wood", "metal"});
  LogCapture log(LOG_WARNING);
  ASSERT_EQ(Load("shared"), 1);
  const std::string text = log.Take();
  // Each request for a registered name logs this once.
  for (const char* name : {"wood_diffuse", "wood_normal", "metal"}) {
    EXPECT_EQ(LogCapture::Count(text, Line(LOG_WARNING, "cManagerThreadSafe",
                                           std::string("Already loaded [") + name + "], skipped...")),
              1u)
        << name << "\n"
        << text;
  }
  const auto meshes = Meshes(*entry);
  for (size_t i : {0u, 1u, 3u}) {
    EXPECT_EQ(meshes[i]->GetTexture(0), woodDiffuse);
    EXPECT_EQ(meshes[i]->GetTexture(1), woodNormal);
  }
  for (size_t i : {2u, 4u}) {
    EXPECT_EQ(meshes[i]->GetTexture(0), metal);
    EXPECT_EQ(meshes[i]->GetTexture(1), nullptr);
  }
  EXPECT_EQ(woodDiffuse->GetRefCount(), 3) << "each mesh holds its own reference";
  EXPECT_EQ(metal->GetRefCount(), 2);
}

// The atlas stand-in: one item, and the names asked for.
sAtlasItem g_item;
std::vector<std::string>* g_asked = nullptr;
const sAtlasItem* StandInAtlas(const std::string& name) {
  g_asked->push_back(name);
  return name == "icons/star_diffuse" ? &g_item : nullptr;
}

TEST_F(MaterialTest, AnAtlasItemMovesEachMeshsCoordinatesIntoItsRectangle) {
  std::vector<std::string> asked;
  g_asked = &asked;
  g_item = sAtlasItem{};
  g_item.texture = Made("atlas_page");
  g_item.uLeft = 0.5f;
  g_item.vTop = 0.25f;
  g_item.uRight = 0.75f;
  g_item.vBottom = 0.75f;
  SetAtlasItemFinder(&StandInAtlas);
  cTexture* normal = Made("icons/star_normal");

  files.Put("mat/atlas.mat", MatFile({{"star", "icons/star_diffuse.tga"}}));
  std::vector<DatRecord> records(3);
  for (size_t i = 0; i < records.size(); ++i) {
    records[i].name = "m" + std::to_string(i);
    records[i].material = "star";
    records[i].uvs = {0.0f, 0.0f, 1.0f, 1.0f, 0.2f, 0.6f};
  }
  records[2].uvs.clear();  // Nt = 0: nothing to move
  files.Put("mat/atlas.dat", DatFile(records));
  const int32_t result = Load("atlas");
  SetAtlasItemFinder(nullptr);
  g_asked = nullptr;
  ASSERT_EQ(result, 1);

  EXPECT_EQ(asked, (std::vector<std::string>{"icons/star_diffuse", "icons/star_diffuse", "icons/star_diffuse"}))
      << "slot 0 only, once per mesh";
  const auto meshes = Meshes(*entry);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(meshes[i]->GetTexture(0), g_item.texture);
    EXPECT_EQ(meshes[i]->GetTexture(1), normal) << "the normal map from the texture manager";
    const auto v = Vertices(*meshes[i]);
    EXPECT_FLOAT_EQ(v[0].u, 0.5f);
    EXPECT_FLOAT_EQ(v[0].v, 0.25f);
    EXPECT_FLOAT_EQ(v[1].u, 0.75f);
    EXPECT_FLOAT_EQ(v[1].v, 0.75f);
    EXPECT_FLOAT_EQ(v[2].u, 0.55f);
    EXPECT_FLOAT_EQ(v[2].v, 0.55f);
  }
  EXPECT_EQ(meshes[2]->GetTexture(0), g_item.texture);
  for (const GFXVertexBuffer& v : Vertices(*meshes[2])) EXPECT_EQ(v.u + v.v, 0.0f) << "coordinates left alone";
}

}  // namespace dat_material_cases
