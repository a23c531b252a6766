#include "gfx/texture_gl.h"

#include <GL/glew.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>

#include "fs/file_man.h"
#include "gfx/gl_calls.h"
#include "gfx/image/image_formats.h"
#include "gfx/render_device.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"

namespace zqv {

namespace {

const char* const kFileExtensions[] = {"dds", "png", "tga", "hdr"};

// GL work waits while no context is current (a loading thread, a test
// without a window): the dirty flags keep it for the next update.
bool HasContext() { return cGLCalls::Real().GetCurrentContext() != nullptr; }

std::string JoinPath(const std::string& folder, const std::string& name) {
  return folder == "./" ? name : folder + name;
}

cXD3D* DeviceOf(cXKernel* kernel) { return kernel != nullptr ? kernel->m_d3d : nullptr; }

struct sUploadFormat {
  GLint internal;
  GLenum format;
  GLenum type;
  bool pixels;  // false: storage only
};

// The upload's format table, by channels and record format; false for a
// channel count that is never uploaded.
bool UploadFormatOf(int32_t channels, int32_t format, sUploadFormat* out) {
  const bool fullFloat = format == TEXTURE_FORMAT_RGBA32F || format == TEXTURE_FORMAT_HDR;
  const bool halfFloat = format == TEXTURE_FORMAT_RGBA16F;
  switch (channels) {
    case 4:
      *out = fullFloat   ? sUploadFormat{GL_RGBA32F, GL_RGBA, GL_FLOAT, true}
             : halfFloat ? sUploadFormat{GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, true}
                         : sUploadFormat{GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, true};
      return true;
    case 3:
      *out = fullFloat   ? sUploadFormat{GL_RGB32F, GL_RGB, GL_FLOAT, true}
             : halfFloat ? sUploadFormat{GL_RGB16F, GL_RGB, GL_HALF_FLOAT, true}
                         : sUploadFormat{GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, true};
      return true;
    case 2: *out = {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, true}; return true;
    case 1:
      switch (format) {
        case TEXTURE_FORMAT_DEPTH16: *out = {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, false}; break;
        case TEXTURE_FORMAT_DEPTH24: *out = {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, false}; break;
        case TEXTURE_FORMAT_DEPTH24_STENCIL8:
          *out = {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, false};
          break;
        default: *out = {GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, true}; break;
      }
      return true;
    default: return false;
  }
}

bool IsPowerOfTwo(int32_t v) { return (v & (v - 1)) == 0; }

}  // namespace

// Binds the texture on unit 0 and puts the unit and its binding back after.
class cTextureGL::cBindScope {
 public:
  cBindScope(cGLCalls& gl, uint32_t target, uint32_t name) : m_gl(gl), m_target(target) {
    m_gl.GetIntegerv(GL_ACTIVE_TEXTURE, &m_unit);
    m_gl.ActiveTexture(GL_TEXTURE0);
    m_gl.GetIntegerv(target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_BINDING_CUBE_MAP : GL_TEXTURE_BINDING_2D, &m_bound);
    m_gl.BindTexture(target, name);
  }
  ~cBindScope() {
    m_gl.BindTexture(m_target, 0);
    m_gl.BindTexture(m_target, static_cast<uint32_t>(m_bound));
    m_gl.ActiveTexture(static_cast<uint32_t>(m_unit));
  }
  cBindScope(const cBindScope&) = delete;
  cBindScope& operator=(const cBindScope&) = delete;

 private:
  cGLCalls& m_gl;
  uint32_t m_target;
  int32_t m_unit = GL_TEXTURE0;
  int32_t m_bound = 0;
};

cGLCalls& cTextureGL::GL() const {
  cXD3D* device = DeviceOf(m_kernel);
  return device != nullptr ? device->GL() : cGLCalls::Real();
}

cTextureGL::cTextureGL(cXKernel* kernel, const std::string& name, int32_t memoryType)
    : m_kernel(kernel), m_memoryType(memoryType), m_name(name) {
  m_faces.resize(1);
  if (cXD3D* device = DeviceOf(kernel)) m_anisotropy = device->GetRenderState(CXD3D_RS_ANISOTROPY);
}

cTextureGL::~cTextureGL() {
  cXScopedLock guard(cXD3D::GetLock());
  if (m_glName != 0) DeleteGLTexture();
  m_ownerTarget = nullptr;
  for (auto& face : m_faces) {
    if (face != nullptr) face->FreeLevels();
  }
  m_faces.clear();
}

uint32_t cTextureGL::GetTarget() const { return IsCube() ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D; }

cTexture_Plugin_Base* cTextureGL::GetFace(int32_t face) const {
  return face >= 0 && face < static_cast<int32_t>(m_faces.size()) ? m_faces[static_cast<size_t>(face)].get() : nullptr;
}

// --- loading ----------------------------------------------------------------

int32_t cTextureGL::Load(const std::string& folder, const std::string& name, int32_t fileKind) {
  if (m_currentFace < 0 || m_currentFace >= static_cast<int32_t>(m_faces.size())) return 0;
  std::unique_ptr<cTexture_Plugin_Base>& slot = m_faces[static_cast<size_t>(m_currentFace)];
  if (slot != nullptr) return 0;
  if (fileKind < TEXTURE_FILE_DDS || fileKind > TEXTURE_FILE_HDR) return 0;
  const std::string path = JoinPath(folder, name) + "." + kFileExtensions[fileKind - TEXTURE_FILE_DDS];
  if (!FileExists(path)) return 0;

  m_fileKind = fileKind;
  switch (fileKind) {
    case TEXTURE_FILE_DDS: slot = std::make_unique<cTexture_DDS>(0); break;
    case TEXTURE_FILE_PNG: slot = std::make_unique<cTexture_PNG>(0); break;
    case TEXTURE_FILE_TGA: slot = std::make_unique<cTexture_TGA>(0); break;
    default: slot = std::make_unique<cTexture_HDR>(0); break;
  }
  if (slot->Open(path) != 1) {
    slot.reset();
    return 0;
  }
  m_pixelsDirty = 1;
  m_parametersDirty = 0;
  return 1;
}

int32_t cTextureGL::LoadCube(const std::string& folder, const std::string& name, int32_t fileKind) {
  m_faces.resize(6);
  static const char* const kFaces[] = {"_c00", "_c01", "_c02", "_c03", "_c04", "_c05"};
  for (int32_t face = 0; face < 6; ++face) {
    m_currentFace = face;
    if (Load(folder, name + kFaces[face], fileKind) == 0) return 0;
  }
  return 1;
}

int32_t cTextureGL::Create(int32_t format, int32_t width, int32_t height, const std::string& name) {
  if (m_faces.empty() || m_faces[0] != nullptr) return 0;
  int32_t faces = 1;
  int32_t faceFormat = format;
  if (format == TEXTURE_FORMAT_CUBE_RGBA8) {
    faces = 6;
    faceFormat = TEXTURE_FORMAT_RGBA8;
  } else if (format == TEXTURE_FORMAT_CUBE_DEPTH16) {
    faces = 6;
    faceFormat = TEXTURE_FORMAT_DEPTH16;
  }
  std::vector<std::unique_ptr<cTexture_Plugin_Base>> made;
  for (int32_t face = 0; face < faces; ++face) {
    auto record = std::make_unique<cTexture_CREATE>(0);
    if (record->Create(faceFormat, width, height, name) != 1) return 0;
    made.push_back(std::move(record));
  }
  m_faces = std::move(made);
  m_currentFace = 0;
  m_pixelsDirty = 1;
  return 1;
}

// --- upload -----------------------------------------------------------------

void cTextureGL::Upload() {
  cXScopedLock guard(cXD3D::GetLock());
  if (m_memoryType == TEXTURE_MEM_CPU || !HasContext()) return;
  if (m_pixelsDirty != 0) {
    FullUpload();
    return;
  }
  if (m_parametersDirty == 0) return;
  if (m_glName != 0 && m_bindlessHandle == 0) {
    cBindScope bind(GL(), GetTarget(), m_glName);
    ApplyBaseLevel();
    ApplyFilters();
    ApplyWrap();
    ApplyCompare();
    ApplyAnisotropy();
    // Levels asked for since the last update are made from what level 0
    // holds now (a render target's picture once it has been drawn).
    if (m_mipmapsPending != 0) GenerateMipmapsBound(m_mipmapsPending == kMipmapsForced);
  }
  m_mipmapsPending = 0;
  m_parametersDirty = 0;
}

void cTextureGL::FullUpload() {
  m_pixelsDirty = 0;
  cTexture_Plugin_Base* current = CurrentRecord();
  if (current == nullptr) return;
  if (current->GetWidth(0) != 0 && current->GetHeight(0) != 0) {
    m_maxLevel = 0;
    if (m_glName != 0) DeleteGLTexture();
    cGLCalls& gl = GL();
    m_glName = gl.GenTexture();
    NoteTextureNameChange();
    const uint32_t target = GetTarget();
    cBindScope bind(GL(), target, m_glName);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);

    cTexture_Plugin_Base* last = nullptr;
    for (size_t f = 0; f < m_faces.size(); ++f) {
      cTexture_Plugin_Base* record = m_faces[f].get();
      if (record == nullptr) continue;  // a cube whose load stopped early
      m_currentFace = static_cast<int32_t>(f);
      last = record;
      const GLenum faceTarget = IsCube() ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(f) : GL_TEXTURE_2D;
      if (cXDebug* debug = m_kernel != nullptr ? m_kernel->GetDebug() : nullptr) {
        debug->AddMemory(record->GetLevelSize(0), m_name);
      }
      for (int32_t level = 0; level < record->GetLevelCount(); ++level) {
        const int32_t w = record->GetWidth(level);
        const int32_t h = record->GetHeight(level);
        if (record->IsCompressed()) {
          gl.CompressedTexImage2D(faceTarget, level, static_cast<uint32_t>(record->GetCompressedFormat()), w, h,
                                  record->GetLevelSize(level), record->GetPixels(level));
          continue;
        }
        sUploadFormat upload{};
        if (!UploadFormatOf(record->GetChannels(), record->GetFormat(), &upload)) continue;
        gl.TexImage2D(faceTarget, level, upload.internal, w, h, upload.format, upload.type,
                      upload.pixels ? record->GetPixels(level) : nullptr);
      }
    }
    m_maxLevel = last != nullptr ? std::max(last->GetLevelCount() - 1, 0) : 0;
    current = CurrentRecord();
    if (m_maxLevel == 1 || (m_maxLevel == 0 && current != nullptr && current->GetLevelCount() == 1)) {
      GenerateMipmapsBound(false);
    }
    gl.TexParameteri(target, GL_TEXTURE_MAX_LEVEL, m_maxLevel);
    ApplyFilters();
    ApplyWrap();
    ApplyCompare();
    ApplyAnisotropy();
  }
  if (m_memoryType == TEXTURE_MEM_FREE) {
    for (auto& face : m_faces) {
      if (face != nullptr) face->FreeLevels();
    }
  }
}

void cTextureGL::GenerateMipmaps(bool force, bool apply) {
  if (!apply) {
    m_mipmapsPending = force ? kMipmapsForced : std::max(m_mipmapsPending, kMipmapsAsked);
    m_parametersDirty = 1;
    return;
  }
  ApplyNowOrLater(true, [this, force] { GenerateMipmapsBound(force); });
}

template <class Step>
void cTextureGL::ApplyNowOrLater(bool apply, Step&& step) {
  if (!apply) {
    m_parametersDirty = 1;
    return;
  }
  cXScopedLock guard(cXD3D::GetLock());
  if (m_glName == 0 || !HasContext()) return;
  cBindScope bind(GL(), GetTarget(), m_glName);
  step();
}

void cTextureGL::GenerateMipmapsBound(bool force) {
  cTexture_Plugin_Base* record = CurrentRecord();
  if (record == nullptr || GetLevelCount() <= 0 || record->IsCompressed()) return;
  const int32_t width = record->GetWidth(0);
  const int32_t height = record->GetHeight(0);
  if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height)) return;
  const int32_t format = record->GetFormat();
  if (!force && format != TEXTURE_FORMAT_IMAGE && format != TEXTURE_FORMAT_CUBE_FILES && format != TEXTURE_FORMAT_HDR) {
    return;
  }
  const int32_t levels = width > 0 ? static_cast<int32_t>(std::floor(std::log2(static_cast<double>(width)))) : 0;
  const uint32_t target = GetTarget();
  cGLCalls& gl = GL();
  gl.TexParameteri(target, GL_TEXTURE_MAX_LEVEL, levels);
  gl.GenerateMipmap(target);
  m_maxLevel = levels;
  ApplyFilters();
}

// --- sampling parameters ------------------------------------------------------

// Modes without a GL value set nothing: the texture keeps its previous one.
void cTextureGL::ApplyFilters() {
  const uint32_t target = GetTarget();
  cGLCalls& gl = GL();
  if (m_magFilter == 0 || m_magFilter == 1) {
    gl.TexParameteri(target, GL_TEXTURE_MAG_FILTER, m_magFilter == 0 ? GL_LINEAR : GL_NEAREST);
  }
  const bool mipmaps = m_maxLevel != 0;
  if (m_minFilter == 0) {
    gl.TexParameteri(target, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  } else if (m_minFilter == 1) {
    gl.TexParameteri(target, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
  }
}

void cTextureGL::ApplyWrap() {
  static const GLint kModes[] = {GL_REPEAT, GL_CLAMP_TO_EDGE, GL_MIRRORED_REPEAT, GL_CLAMP_TO_BORDER};
  if (m_wrap < 0 || m_wrap > 3) return;
  const uint32_t target = GetTarget();
  const GLint mode = kModes[m_wrap];
  cGLCalls& gl = GL();
  gl.TexParameteri(target, GL_TEXTURE_WRAP_S, mode);
  gl.TexParameteri(target, GL_TEXTURE_WRAP_T, mode);
  if (IsCube()) gl.TexParameteri(target, GL_TEXTURE_WRAP_R, mode);
  if (m_wrap == 3) {
    gl.TexParameterfv(target, GL_TEXTURE_BORDER_COLOR, m_border);
  }
}

// Without compare nothing is set: the texture keeps what it had.
void cTextureGL::ApplyCompare() {
  if (m_compare == 0) return;
  const uint32_t target = GetTarget();
  cGLCalls& gl = GL();
  gl.TexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  gl.TexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
}

void cTextureGL::ApplyAnisotropy() {
  // Contexts without the extension would report an error for the name.
  if (!GLEW_EXT_texture_filter_anisotropic) return;
  GL().TexParameterf(GetTarget(), GL_TEXTURE_MAX_ANISOTROPY_EXT, std::max(static_cast<float>(m_anisotropy), 1.0f));
}

void cTextureGL::ApplyBaseLevel() {
  m_baseLevel = std::clamp(m_baseLevel, 0, m_maxLevel);
  GL().TexParameteri(GetTarget(), GL_TEXTURE_BASE_LEVEL, m_baseLevel);
}

void cTextureGL::SetFilter(int32_t magnification, int32_t minification, bool apply) {
  m_magFilter = magnification;
  m_minFilter = minification;
  ApplyNowOrLater(apply, [this] { ApplyFilters(); });
}

void cTextureGL::SetWrap(int32_t mode, bool apply) {
  m_wrap = mode;
  ApplyNowOrLater(apply, [this] { ApplyWrap(); });
}

void cTextureGL::SetBorderSampling(const float border[4], bool compare, bool apply) {
  m_magFilter = 0;
  m_minFilter = 0;
  m_wrap = 3;
  std::copy(border, border + 4, m_border);
  m_compare = compare ? 1 : 0;
  ApplyNowOrLater(apply, [this] {
    ApplyFilters();
    ApplyWrap();
    ApplyCompare();
  });
}

void cTextureGL::SetBaseLevel(int32_t level, bool apply) {
  // Against the level count, not the uploaded maximum: a level chosen before
  // the first upload must survive it (the apply clamps to what GL holds).
  m_baseLevel = std::clamp(level, 0, std::max(GetLevelCount(), 0));
  ApplyNowOrLater(apply, [this] { ApplyBaseLevel(); });
}

void cTextureGL::SetAnisotropy(int32_t value, bool apply) {
  m_anisotropy = value;
  ApplyNowOrLater(apply, [this] { ApplyAnisotropy(); });
}

// --- CPU access ---------------------------------------------------------------

uint8_t* cTextureGL::Lock(int32_t mode, int32_t level) {
  cXScopedLock guard(cXD3D::GetLock());
  cTexture_Plugin_Base* record = CurrentRecord();
  if (m_lockMode != 0 || record == nullptr) return nullptr;
  const int32_t format = record->GetFormat();
  const bool readable = format >= TEXTURE_FORMAT_RGBA8 && format <= TEXTURE_FORMAT_RGB565;
  // A cube is not read back: its faces keep what their records hold.
  // A copy read back earlier is read again unless it holds writes not yet
  // uploaded; pixels of a loaded image are never overwritten.
  const bool stale = level == 0 && m_pixelsReadBack != 0 && m_pixelsDirty == 0 && mode == 1;
  if (readable && m_glName != 0 && !IsCube() && level >= 0 && level < record->GetLevelCount() &&
      (record->GetPixels(level) == nullptr || stale) && HasContext()) {
    static const GLenum kReadFormat[] = {GL_RGBA, GL_RGBA, GL_RGBA, GL_RGB};
    static const GLenum kReadType[] = {GL_UNSIGNED_BYTE, GL_HALF_FLOAT, GL_FLOAT, GL_UNSIGNED_SHORT_5_6_5};
    const int32_t bits = format == TEXTURE_FORMAT_RGBA16F ? 16 : format == TEXTURE_FORMAT_RGBA32F ? 32 : 8;
    const int64_t bytes =
        static_cast<int64_t>(record->GetWidth(level)) * record->GetHeight(level) * (record->GetChannels() * bits / 8);
    if (bytes > 0 && cTexture_Plugin_Base::FitsLevelSize(bytes)) {
      uint8_t* buffer = stale ? record->GetPixels(level) : new (std::nothrow) uint8_t[static_cast<size_t>(bytes)]();
      if (buffer != nullptr) {
        cBindScope bind(GL(), GL_TEXTURE_2D, m_glName);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, level, kReadFormat[format - 1], kReadType[format - 1], buffer);
        record->SetPixels(buffer, level);
        if (level == 0) m_pixelsReadBack = 1;
      }
    }
  }
  m_lockMode = mode;
  return record->GetPixels(level);
}

int32_t cTextureGL::Unlock() {
  const int32_t previous = m_lockMode;
  if (previous == 2 || previous == 3) m_pixelsDirty = 1;
  m_lockMode = 0;
  return previous;
}

uint32_t cTextureGL::GetPixel(float x, float y) {
  cXScopedLock guard(cXD3D::GetLock());
  cTexture_Plugin_Base* record = CurrentRecord();
  if (record == nullptr) return 0;
  const int32_t format = record->GetFormat();
  if (format >= TEXTURE_FORMAT_RGBA8 && format <= TEXTURE_FORMAT_RGBA32F) {
    if (!HasContext()) return 0;
    uint8_t rgba[4] = {};
    glReadPixels(static_cast<GLint>(x), static_cast<GLint>(y), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return static_cast<uint32_t>(rgba[0]) | static_cast<uint32_t>(rgba[1]) << 8 | static_cast<uint32_t>(rgba[2]) << 16 |
           static_cast<uint32_t>(rgba[3]) << 24;
  }
  if (format != TEXTURE_FORMAT_IMAGE || record->IsCompressed()) return 0;

  const bool wasLocked = m_lockMode != 0;
  const uint8_t* pixels = Lock(1, 0);
  uint32_t result = 0;
  const int32_t width = record->GetWidth(0);
  const int32_t height = record->GetHeight(0);
  const int32_t channels = record->GetChannels();
  if (pixels != nullptr && width > 0 && height > 0 && channels >= 1 && channels <= 4) {
    const int64_t last = static_cast<int64_t>(width) * height - 1;
    const int64_t index =
        std::clamp(static_cast<int64_t>(width) * static_cast<int64_t>(y) + static_cast<int64_t>(x), int64_t{0}, last);
    // The channels the image has; missing colour channels read 0, a missing alpha 255.
    const uint8_t* p = pixels + index * channels;
    uint8_t rgba[4] = {0, 0, 0, 255};
    for (int32_t c = 0; c < channels; ++c) rgba[c] = p[c];
    result = static_cast<uint32_t>(rgba[0]) | static_cast<uint32_t>(rgba[1]) << 8 |
             static_cast<uint32_t>(rgba[2]) << 16 | static_cast<uint32_t>(rgba[3]) << 24;
  }
  // A lock someone else holds stays theirs.
  if (!wasLocked) Unlock();
  return result;
}

int32_t cTextureGL::Save(const std::string& folder, const std::string& name) {
  cTexture_Plugin_Base* record = CurrentRecord();
  if (record == nullptr) return 0;
  Unlock();
  record->Save(JoinPath(folder, name));
  return 0;
}

// --- bindless handles ---------------------------------------------------------

int32_t cTextureGL::BindlessKind() const {
  cXD3D* device = DeviceOf(m_kernel);
  return device != nullptr ? device->GetCapValue(CXD3D_CAPS_BINDLESS) : 0;
}

uint64_t cTextureGL::GetBindlessHandle() {
  const int32_t kind = BindlessKind();
  if (kind != 1 && kind != 3) return 0;
  cXScopedLock guard(cXD3D::GetLock());
  if (m_bindlessHandle == 0 && m_glName != 0) {
    m_bindlessHandle = kind == 1 ? glGetTextureHandleARB(m_glName) : glGetTextureHandleNV(m_glName);
  }
  if (m_bindlessHandle == 0) return 0;
  MakeResident();
  return m_bindlessHandle;
}

// Makes the handle resident (or not) through the device's interface, when
// it is not so already.
void cTextureGL::SetResident(bool resident) {
  const int32_t kind = BindlessKind();
  if (m_bindlessHandle == 0 || (kind != 1 && kind != 3)) return;
  cXScopedLock guard(cXD3D::GetLock());
  const bool arb = kind == 1;
  const bool now = arb ? glIsTextureHandleResidentARB(m_bindlessHandle) != GL_FALSE
                       : glIsTextureHandleResidentNV(m_bindlessHandle) != GL_FALSE;
  if (now != resident) {
    if (resident) {
      arb ? glMakeTextureHandleResidentARB(m_bindlessHandle) : glMakeTextureHandleResidentNV(m_bindlessHandle);
    } else {
      arb ? glMakeTextureHandleNonResidentARB(m_bindlessHandle) : glMakeTextureHandleNonResidentNV(m_bindlessHandle);
    }
  }
  cXD3D* device = DeviceOf(m_kernel);
  if (device == nullptr) return;
  if (resident) {
    device->KeepResident(this);
  } else {
    device->ForgetResident(this);
  }
}

void cTextureGL::MakeResident() { SetResident(true); }

void cTextureGL::MakeNonResident() { SetResident(false); }

// --- sizes and memory ---------------------------------------------------------

int32_t cTextureGL::GetWidth(int32_t level) const {
  cTexture_Plugin_Base* record = CurrentRecord();
  return record != nullptr ? record->GetWidth(level) : 0;
}

int32_t cTextureGL::GetHeight(int32_t level) const {
  cTexture_Plugin_Base* record = CurrentRecord();
  return record != nullptr ? record->GetHeight(level) : 0;
}

int32_t cTextureGL::GetBitsPerPixel() const {
  cTexture_Plugin_Base* record = CurrentRecord();
  if (record == nullptr) return 0;
  const int32_t format = record->GetFormat();
  const int32_t bits = format == TEXTURE_FORMAT_RGBA16F ? 16 : format == TEXTURE_FORMAT_RGBA32F ? 32 : 8;
  return record->GetChannels() * bits;
}

int32_t cTextureGL::GetLevelCount() const {
  if (m_maxLevel != 0) return m_maxLevel;
  cTexture_Plugin_Base* record = CurrentRecord();
  return record != nullptr ? record->GetLevelCount() : 0;
}

// Faces times the current face's level-0 size, as the upload added it.
void cTextureGL::RemoveMemory() {
  cXDebug* debug = m_kernel != nullptr ? m_kernel->GetDebug() : nullptr;
  cTexture_Plugin_Base* record = CurrentRecord();
  if (debug != nullptr && record != nullptr) {
    debug->RemoveMemory(static_cast<int32_t>(m_faces.size()) * record->GetLevelSize(0), m_name);
  }
}

namespace {
std::atomic<uint32_t> g_textureNameGeneration{0};
}  // namespace

uint32_t TextureNameGeneration() { return g_textureNameGeneration.load(std::memory_order_acquire); }

void NoteTextureNameChange() { g_textureNameGeneration.fetch_add(1, std::memory_order_acq_rel); }

void cTextureGL::DeleteGLTexture() {
  NoteTextureNameChange();
  RemoveMemory();
  MakeNonResident();
  // The process's calls: the device, or a set swapped into it, may be gone.
  if (HasContext()) cGLCalls::Real().DeleteTexture(m_glName);
  m_bindlessHandle = 0;
  m_glName = 0;
}

}  // namespace zqv
