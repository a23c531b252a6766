// What the dressing passes share: lookups that tolerate missing managers,
// the render words, the batched copies and the table's effect chains.
// Internal to the table area.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/render_state.h"

namespace zqv {

class cEffectBase;
class cEffectChain;
class cMesh;
class cObjectEntry;
class cRivovidTable;
class cShader;
class cTexture;
class cXKernel;

namespace dressing {

// The effect chain slots.
enum : int32_t {
  kPlayfieldChain = 0,
  kFloorChain = 1,
  kGlassChain = 2,
  kBackglassChain = 3,
  kRainChain = 4,
  kWindowChain = 5,
  kWindowChain2 = 6,
  kLeftWallChain = 7,
  kRightWallChain = 8,
  kBackWallChain = 9,
  kWallDepthChain = 10,
};
// The particle world slots.
enum : int32_t { kRainDrops = 0, kSnowDust = 1 };

// A registered shader by name; null (logged once by the manager) when absent.
cShader* SearchShader(cXKernel* kernel, const std::string& name);
// A shader from the folder, loaded when the manager lacks it.
cShader* LoadShader(cXKernel* kernel, const std::string& folder, const std::string& name);
// A registered texture, else loaded from the folder; null when neither.
cTexture* FindOrLoadTexture(cXKernel* kernel, const std::string& name, const std::string& folder);
// A registered object by name; null when absent.
cObjectEntry* FindObject(cXKernel* kernel, const std::string& name);

void SetWord(cMesh* mesh, RenderWord sMeshRenderState::*word, int32_t value);
int32_t GetWord(const cMesh* mesh, RenderWord sMeshRenderState::*word);
// Uniforms written only when the shader has them.
void SetUniformInt(cShader* shader, const char* name, int32_t value);
void SetUniformFloat(cShader* shader, const char* name, float value);

// Batcher b's merged copy of the mesh, or null.
cMesh* BatchedCopy(const cRivovidTable& table, int32_t b, cMesh* mesh);
// The copy (when there is one) takes the mesh's shader, textures and words,
// keeping its own transform and batch words.
void CopyToBatched(const cRivovidTable& table, int32_t b, cMesh* mesh);
// The table's objects, then the generated objects of batchers 0, 1, 2, 4, 5, 6, 3.
std::vector<cObjectEntry*> DressedObjects(const cRivovidTable& table);

cEffectChain* Chain(const cRivovidTable& table, int32_t slot);
// A new empty chain in the slot (whatever the slot held is deleted).
cEffectChain* CreateChain(cRivovidTable& table, int32_t slot);
// Releases and deletes the slot's chain, when there is one.
void DeleteChain(cRivovidTable& table, int32_t slot);
// The chain's first effect takes the scale, marked changed only when it differs.
void SetChainScale(cEffectChain* chain, float scale);
// Adds a blur of that construction scale, passes and spread under "blur".
cEffectBase* AddBlur(cEffectChain* chain, float scale, int32_t passes, float spread);
void Bind(cEffectChain* chain, cMesh* mesh, int32_t stage, const char* output);

}  // namespace dressing
}  // namespace zqv
