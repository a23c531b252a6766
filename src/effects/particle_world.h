// A fixed pool of camera-facing particles drawn as one indexed batch of
// quads. The owner spawns particles, advances them once a frame through an
// update function it may replace, and draws them at once or, while a draw
// list is capturing, through that list.
//
// Spawn, Clear, Update and Render take the world's lock, so a world may be
// filled and updated on one thread (the table's rules on the physics
// thread) while the main thread draws it.
// Nothing is allocated after Init.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "kernel/locks.h"
#include "math/vector.h"

namespace zqv {

class cDrawBuffer;
class cIndexBuffer;
class cShader;
class cTexture;
class cVertexBuffer;
class cXKernel;

// One particle, as spawned and as it is now.
struct sParticleDesc {
  VECTOR3 position{0.0f, 0.0f, 0.0f};
  VECTOR3 velocity{0.0f, 0.0f, 0.0f};  // units per second
  float life = 0.0f;                   // seconds left; alive while above 0
  float size = 0.0f;                   // half the quad's edge
  float growth = 1.0f;                 // size change per second
  float lifeFraction = 1.0f;           // life left / life at birth: fades in the shader
  float rotation = 0.0f;               // radians
  float spin = 0.0f;                   // added per update, not scaled by the step
  uint32_t colour = 0xFFFFFFFFu;       // 0xAABBGGRR
};

class cParticleWorld {
 public:
  // (initial, current, time step): advances current.
  using UpdateFunction = std::function<void(const sParticleDesc&, sParticleDesc&, float)>;

  cParticleWorld() = default;
  ~cParticleWorld();
  cParticleWorld(const cParticleWorld&) = delete;
  cParticleWorld& operator=(const cParticleWorld&) = delete;

  // count free slots, the buffers (4 vertices and 6 indices a slot, the
  // indices written once) and the defaults: no textures, blend mode 0,
  // bounds 0, DefaultUpdate.
  void Init(int32_t count);
  // Frees the buffers and the slots; the world can be initialised again.
  void Destroy();
  // The first free slot takes the particle; a full world logs "not have
  // more slot" and drops it.
  void Spawn(const sParticleDesc& particle);
  // Runs the update function on every live particle and writes the
  // vertices of those alive before it ran.
  void Update(float dt);
  // Queues the world into the capturing draw list, else draws it.
  void Render(bool depthTest, int32_t zOrder);
  // Every slot free.
  void Clear();

  static void DefaultUpdate(const sParticleDesc& initial, sParticleDesc& current, float dt);
  // The render state 10 value a world blend mode draws with.
  static int32_t BlendStateFor(int32_t blendMode);

  int32_t GetSlotCount() const { return static_cast<int32_t>(m_slots.size()); }
  int32_t GetVertexCount() const { return m_vertexCount; }
  // The current description of a slot (tests and owners that inspect).
  const sParticleDesc& GetParticle(int32_t slot) const { return m_slots[static_cast<size_t>(slot)].current; }
  bool IsFree(int32_t slot) const { return !(GetParticle(slot).life > 0.0f); }
  VECTOR3 GetBoundsMin() const { return m_boundsMin; }
  VECTOR3 GetBoundsMax() const { return m_boundsMax; }
  cVertexBuffer* GetVertexBuffer() const { return m_vertexBuffer; }
  cIndexBuffer* GetIndexBuffer() const { return m_indexBuffer; }
  // Held by Spawn, Clear, Update, Render and Destroy. Lock order: the
  // render-device lock (Render draws under it), then this lock, then the
  // buffers' locks.
  cXCriticalSection& GetLock() { return m_lock; }

  // Set by the owner after Init.
  cTexture* m_textures[4] = {};  // stages 0 to 3, not counted
  cShader* m_shader = nullptr;   // must be set before the first draw
  UpdateFunction m_update;
  int32_t m_blendMode = 0;  // 0, 2, 4, 8 or other (render state 10: 1, 4, 0, 8, 2)

 private:
  struct sSlot {
    sParticleDesc initial;
    sParticleDesc current;
  };

  cXKernel* m_kernel = nullptr;
  cXCriticalSection m_lock;
  std::vector<sSlot> m_slots;
  cVertexBuffer* m_vertexBuffer = nullptr;
  cIndexBuffer* m_indexBuffer = nullptr;
  cDrawBuffer* m_drawBuffer = nullptr;
  int32_t m_vertexCount = 0;
  VECTOR3 m_boundsMin{0.0f, 0.0f, 0.0f};
  VECTOR3 m_boundsMax{0.0f, 0.0f, 0.0f};
};

}  // namespace zqv
