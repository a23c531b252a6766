#include "gfx/render_target_manager.h"

#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "kernel/engine_assert.h"

namespace zqv {

namespace {

// Reports a broken rule about rt_type; the caller goes on when answered Continue.
void CheckType(bool condition, const char* expression, int line, const char* function) {
  EngineAssertCheck(condition, expression, __FILE__, line, function, nullptr);
}

}  // namespace

cManRenderTarget::cManRenderTarget(cManTexture* textures)
    : cManagerThreadSafe<cRenderTarget>(COLLECT_RENDERTARGETS), m_textures(textures) {}

// Collected here: the targets' destructors still need the texture manager.
cManRenderTarget::~cManRenderTarget() { Shutdown(); }

cRenderTarget* cManRenderTarget::Add(const std::string& name, int32_t width, int32_t height, uint32_t rt_type) {
  CheckType((rt_type & TYPE_RT_COLOR_TEXTURE) != 0, "((rt_type&TYPE_RT_COLOR_TEXTURE))", __LINE__, __PRETTY_FUNCTION__);

  cRenderTarget* target = nullptr;
  BeginLoad(name, target, MANAGER_STATIC, [](cRenderTarget*) { return true; });

  cTexture* colour = nullptr;
  cTexture* depth = nullptr;
  if ((rt_type & TYPE_RT_COLOR_TEXTURE) != 0) {
    CheckType(!((rt_type & TYPE_RT_CUBE) && (rt_type & TYPE_RT_COLOR_FLOAT)),
              "(!( (rt_type&TYPE_RT_CUBE) && (rt_type&TYPE_RT_COLOR_FLOAT)))", __LINE__, __PRETTY_FUNCTION__);
    const char* suffix = "_color";
    int32_t format = 1;
    if (rt_type & TYPE_RT_CUBE) {
      suffix = "_colorcube";
      format = 5;
    } else if (rt_type & TYPE_RT_COLOR_FLOAT) {
      suffix = "_colorfloat";
      format = 2;
    } else if (rt_type & TYPE_RT_COLOR_16) {
      suffix = "_color16";
      format = 4;
    }
    if (m_textures != nullptr) colour = m_textures->Create(name + suffix, format, width, height, MANAGER_DYNAMIC);
  }
  // A depth format asks for a depth texture even without the depth bit:
  // callers pass 0x82 for colour with depth and stencil.
  if ((rt_type & (TYPE_RT_DEPTH_TEXTURE | TYPE_RT_DEPTH_24 | TYPE_RT_DEPTH_24_STENCIL_8)) != 0) {
    CheckType(!((rt_type & TYPE_RT_DEPTH_24) && (rt_type & TYPE_RT_DEPTH_24_STENCIL_8)),
              "(!( (rt_type&TYPE_RT_DEPTH_24) && (rt_type&TYPE_RT_DEPTH_24_STENCIL_8) ))", __LINE__,
              __PRETTY_FUNCTION__);
    CheckType(!((rt_type & TYPE_RT_CUBE) && ((rt_type & TYPE_RT_DEPTH_24) || (rt_type & TYPE_RT_DEPTH_24_STENCIL_8))),
              "(!( (rt_type&TYPE_RT_CUBE) && ((rt_type&TYPE_RT_DEPTH_24) || (rt_type&TYPE_RT_DEPTH_24_STENCIL_8))))",
              __LINE__, __PRETTY_FUNCTION__);
    const char* suffix = "_depth16";
    int32_t format = 7;
    if (rt_type & TYPE_RT_CUBE) {
      suffix = "_depthcube";
      format = 10;
    } else if (rt_type & TYPE_RT_DEPTH_24) {
      suffix = "_depth24";
      format = 8;
    } else if (rt_type & TYPE_RT_DEPTH_24_STENCIL_8) {
      suffix = "_depth24stencil8";
      format = 9;
    }
    if (m_textures != nullptr) depth = m_textures->Create(name + suffix, format, width, height, MANAGER_STATIC);
  }

  target = new cRenderTarget(this, colour, depth, nullptr, nullptr);
  target->m_ownsTextures = 1;
  if (rt_type & TYPE_RT_NO_DEPTH_RESOLVE) target->m_noDepthResolve = 1;
  FinishLoad(std::string(), name, target, MANAGER_STATIC, 0, false);
  return target;
}

cRenderTarget* cManRenderTarget::Create(const std::string& name, cTexture* colour, cTexture* depth, cTexture* colour2,
                                        cTexture* colour3) {
  cRenderTarget* target = nullptr;
  if (!BeginLoad(name, target, MANAGER_STATIC, [](cRenderTarget*) { return false; })) return target;
  target = new cRenderTarget(nullptr, colour, depth, colour2, colour3);
  FinishLoad(std::string(), name, target, MANAGER_STATIC, 0, false);
  return target;
}

// Runs with the registry lock held, so the lock order is render-target
// manager before texture manager; the texture manager never calls back.
cManRenderTarget::Registry::iterator cManRenderTarget::Detach(Registry::iterator position) {
  cRenderTarget* target = position->second;
  if (m_textures != nullptr && target != nullptr) {
    m_textures->ReCreate(target->GetColorTexture());
    m_textures->ReCreate(target->GetDepthTexture());
  }
  return cManagerThreadSafe<cRenderTarget>::Detach(position);
}

}  // namespace zqv
