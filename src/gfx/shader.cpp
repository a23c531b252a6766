#include "gfx/shader.h"

#include <GL/glew.h>

#include <cmath>
#include <cstring>

#include "fs/md5.h"
#include "gfx/camera_manager.h"
#include "gfx/gl_calls.h"
#include "gfx/render_device.h"
#include "gfx/shader_manager.h"
#include "kernel/clock.h"
#include "kernel/debug.h"
#include "kernel/engine_assert.h"
#include "kernel/kernel.h"
#include "math/matrix.h"
#include "math/vector.h"
#include "shaderc/uniform_names.h"

namespace zqv {

namespace {

using Enums = cComplexXMLShaderEnums;

// The device's calls, so a recording set sees the programs and uniforms too.
cGLCalls& GLOf(cXD3D* device) { return device != nullptr ? device->GL() : cGLCalls::Real(); }

// Built-in uniform numbers of GetUniformNameByType.
constexpr int32_t kUniformCameraPos = 9;
constexpr int32_t kUniformTexture0 = 10;
constexpr int32_t kUniformTime = 18;
constexpr int32_t kUniformTimePi = 19;
constexpr int32_t kUniformStereoEye = 21;
constexpr int32_t kUniformSelectedEye = 22;
constexpr int32_t kUniformRenderSize = 23;

// The camera matrix of each of the nine matrix uniforms.
constexpr int32_t kCameraMatrixOf[9] = {
    cManCamera::MATRIX_WORLDVIEWPROJECTION, cManCamera::MATRIX_WORLDVIEW,    cManCamera::MATRIX_WORLD,
    cManCamera::MATRIX_PROJECTION,          cManCamera::MATRIX_VIEW,         cManCamera::MATRIX_VIEWPROJECTION,
    cManCamera::MATRIX_WORLD_INVERSE,       cManCamera::MATRIX_VIEW_INVERSE, cManCamera::MATRIX_VIEWPROJECTION_INVERSE,
};

constexpr const char* kAttributeNames[cShader::kAttributeCount] = {
    "get_position", "get_normal", "get_color", "get_texture", "get_texture2", "get_tangent",
};

// 20 pi as a 32-bit float.
constexpr float kTimePiPeriod = 62.83185577392578f;

// Which declared types each setter may write.
bool IsIntegerSlot(int32_t type) {
  switch (type) {
    case Enums::TYPE_INT:
    case Enums::TYPE_SAMPLER:
    case Enums::TYPE_SAMPLER2D:
    case Enums::TYPE_SAMPLERCUBE:
    case Enums::TYPE_SAMPLER_DEPTH_MS:
    case Enums::TYPE_UINT: return true;
    default: return false;
  }
}
bool IsFloat(int32_t type) { return type == Enums::TYPE_FLOAT; }
bool IsFloat2(int32_t type) { return type == Enums::TYPE_VEC2; }
bool IsFloat3(int32_t type) { return type == Enums::TYPE_VEC3; }
bool IsFloat4(int32_t type) { return type == Enums::TYPE_VEC4; }
bool IsMatrix(int32_t type) { return type == Enums::TYPE_MAT4; }
bool IsHandle(int32_t type) { return type == Enums::TYPE_SAMPLER2D_HANDLE; }

}  // namespace

// --- variables -------------------------------------------------------------

cShaderVariable::cShaderVariable(cShader* owner, std::string name) : m_owner(owner), m_name(std::move(name)) {}

uint8_t* cShaderVariable::Element(int32_t index, bool (*accepts)(int32_t), const char* setter, int32_t count,
                                  bool report) const {
  const int32_t elements = m_count < 0 ? 1 : m_count;
  const char* problem = nullptr;
  if (m_owner == nullptr) {
    problem = "the shader dropped the variable";
  } else if (!accepts(m_type)) {
    problem = "wrong type";
  } else if (count < 1 || index < 0 || index + count > elements) {
    problem = "wrong count";
  }
  const int32_t size = problem == nullptr ? cShader::getVariableSize(m_type) : 0;
  if (problem == nullptr &&
      (size <= 0 || static_cast<size_t>(m_offset) + static_cast<size_t>(index + count) * static_cast<size_t>(size) >
                        m_owner->m_block.size())) {
    problem = "outside the uniform block";
  }
  if (problem != nullptr) {
    if (report) {
      XLog(LOG_ERROR, "cShaderVariable", "%s refused on %s (type %d, %d element(s)): %s, count %d", setter,
           m_name.c_str(), static_cast<int>(m_type), static_cast<int>(m_count), problem, static_cast<int>(count));
    }
    return nullptr;
  }
  return m_owner->m_block.data() + m_offset + static_cast<size_t>(index) * static_cast<size_t>(size);
}

bool cShaderVariable::Write(const void* values, int32_t count, bool (*accepts)(int32_t), const char* setter) {
  uint8_t* target = values != nullptr ? Element(0, accepts, setter, count, true) : nullptr;
  if (target == nullptr) return false;
  std::memcpy(target, values, static_cast<size_t>(count) * static_cast<size_t>(cShader::getVariableSize(m_type)));
  m_dirty = 1;
  return true;
}

bool cShaderVariable::Read(void* out, int32_t index, bool (*accepts)(int32_t), int32_t bytes) const {
  const uint8_t* source = out != nullptr ? Element(index, accepts, "get", 1, false) : nullptr;
  if (source == nullptr) return false;
  std::memcpy(out, source, static_cast<size_t>(bytes));
  return true;
}

bool cShaderVariable::setInt(const int32_t* values, int32_t count) {
  uint8_t* target = values != nullptr ? Element(0, IsIntegerSlot, "setInt", count, true) : nullptr;
  if (target == nullptr) return false;
  for (int32_t i = 0; i < count; ++i) {
    int32_t stored = 0;
    std::memcpy(&stored, target + 4 * i, 4);
    if (stored != values[i]) {
      std::memcpy(target + 4 * i, &values[i], 4);
      m_dirty = 1;
    }
  }
  // A constant is baked into the text: a change asks for new text.
  if (m_dirty != 0 && m_location == kLocationConstant) m_owner->m_stateFlags = cShader::kStateNeedsText;
  return true;
}

bool cShaderVariable::setFloat(const float* values, int32_t count) { return Write(values, count, IsFloat, "setFloat"); }
bool cShaderVariable::setFloat2(const float* values, int32_t count) {
  return Write(values, count, IsFloat2, "setFloat2");
}
bool cShaderVariable::setFloat3(const float* values, int32_t count) {
  return Write(values, count, IsFloat3, "setFloat3");
}

bool cShaderVariable::setFloat3(const VECTOR3& value) {
  const float values[3] = {value.x, value.y, value.z};
  return setFloat3(values, 1);
}
bool cShaderVariable::setFloat4(const float* values, int32_t count) {
  return Write(values, count, IsFloat4, "setFloat4");
}
bool cShaderVariable::setFloat4(const VECTOR4* values, int32_t count) {
  static_assert(sizeof(VECTOR4) == 16, "four packed floats");
  return Write(values, count, IsFloat4, "setFloat4");
}
bool cShaderVariable::setMatrix(const MATRIX4* values, int32_t count) {
  static_assert(sizeof(MATRIX4) == 64, "sixteen packed floats");
  return Write(values, count, IsMatrix, "setMatrix");
}
bool cShaderVariable::setMatrix(const float* values, int32_t count) {
  return Write(values, count, IsMatrix, "setMatrix");
}
bool cShaderVariable::setHandle(const uint64_t* values, int32_t count) {
  return Write(values, count, IsHandle, "setHandle");
}

void cShaderVariable::setAux(int32_t value) {
  if (m_aux == value) return;
  m_aux = value;
  m_dirty = 1;
}

void cShaderVariable::markDirty() {
  if (m_location >= 0) m_dirty = 1;
}

bool cShaderVariable::getInt(int32_t* out, int32_t index) const { return Read(out, index, IsIntegerSlot, 4); }
bool cShaderVariable::getFloat(float* out, int32_t index) const { return Read(out, index, IsFloat, 4); }
bool cShaderVariable::getFloat2(float* out, int32_t index) const { return Read(out, index, IsFloat2, 8); }
bool cShaderVariable::getFloat3(float* out, int32_t index) const { return Read(out, index, IsFloat3, 12); }
bool cShaderVariable::getFloat4(float* out, int32_t index) const { return Read(out, index, IsFloat4, 16); }
bool cShaderVariable::getMatrix(float* out, int32_t index) const { return Read(out, index, IsMatrix, 64); }

bool cShaderVariable::resolve() {
  if (m_name.empty()) return false;
  m_location = kLocationUnknown;
  if (m_owner == nullptr) return false;
  if (m_owner->isConstantName(m_name)) {
    m_location = kLocationConstant;
  } else {
    if (m_owner->m_program == 0) return false;
    m_location = GLOf(m_owner->Device()).GetUniformLocation(m_owner->m_program, m_name.c_str());
    if (m_location == kLocationUnknown) return false;
  }
  if (m_type != Enums::TYPE_NONE && m_location >= 0) m_dirty = 1;
  return true;
}

void cShaderVariable::rebind() {
  if (m_owner == nullptr) return;
  m_location = m_owner->isConstantName(m_name) ? kLocationConstant : kLocationUnknown;
}

bool cShaderVariable::upload() {
  if (m_dirty == 0) return false;
  m_dirty = 0;
  if (m_location < 0 || m_owner == nullptr) return true;
  const int32_t count = m_count < 0 ? 1 : m_count;
  const int32_t size = cShader::getVariableSize(m_type);
  if (size <= 0 || static_cast<size_t>(m_offset) + static_cast<size_t>(count) * static_cast<size_t>(size) >
                       m_owner->m_block.size()) {
    return true;
  }
  const uint8_t* data = m_owner->m_block.data() + m_offset;
  const auto* floats = reinterpret_cast<const float*>(data);
  const auto* ints = reinterpret_cast<const int32_t*>(data);
  cXD3D* device = m_owner->Device();
  cGLCalls& gl = GLOf(device);
  switch (m_type) {
    case Enums::TYPE_VEC2: gl.Uniform2fv(m_location, count, floats); break;
    case Enums::TYPE_VEC3: gl.Uniform3fv(m_location, count, floats); break;
    case Enums::TYPE_VEC4: gl.Uniform4fv(m_location, count, floats); break;
    case Enums::TYPE_MAT4: gl.UniformMatrix4fv(m_location, count, m_owner->m_transpose != 0, floats); break;
    case Enums::TYPE_FLOAT: gl.Uniform1fv(m_location, count, floats); break;
    case Enums::TYPE_INT:
    case Enums::TYPE_SAMPLER:
    case Enums::TYPE_SAMPLER2D:
    case Enums::TYPE_SAMPLERCUBE:
    case Enums::TYPE_SAMPLER_DEPTH_MS: gl.Uniform1iv(m_location, count, ints); break;
    case Enums::TYPE_SAMPLER2D_HANDLE: {
      const int32_t bindless = device != nullptr ? device->GetCapValue(CXD3D_CAPS_BINDLESS) : 0;
      if (bindless == 1) {
        gl.Uniform2uiv(m_location, count, reinterpret_cast<const uint32_t*>(data));
      } else if (bindless == 3) {
        gl.UniformHandleui64vNV(m_location, count, reinterpret_cast<const uint64_t*>(data));
      }
      break;
    }
    default: break;  // kept in the block only
  }
  return true;
}

// --- shader ----------------------------------------------------------------

cShader::cShader(int32_t kind) : cManagerEx<SHADER_MEM_TYPE, cShader>(kind), m_kernel(GetKernel()) {}

cShader::~cShader() { releaseGL(); }

cXD3D* cShader::Device() const { return m_kernel != nullptr ? m_kernel->m_d3d : nullptr; }

cManShader* cShader::Manager() const { return m_kernel != nullptr ? m_kernel->m_manShader : nullptr; }

std::string cShader::getLogName() const { return GetName().empty() ? m_folder + m_name : GetName(); }

int32_t cShader::getVariableSize(kVariableType type) {
  switch (type) {
    case Enums::TYPE_VEC2:
    case Enums::TYPE_SAMPLER2D_HANDLE:
    case Enums::TYPE_UVEC2:
    case Enums::TYPE_IVEC2: return 8;
    case Enums::TYPE_VEC3:
    case Enums::TYPE_UVEC3:
    case Enums::TYPE_IVEC3: return 12;
    case Enums::TYPE_VEC4:
    case Enums::TYPE_MAT2:
    case Enums::TYPE_UVEC4:
    case Enums::TYPE_IVEC4: return 16;
    case Enums::TYPE_MAT3: return 36;
    case Enums::TYPE_MAT4: return 64;
    case Enums::TYPE_FLOAT:
    case Enums::TYPE_INT:
    case Enums::TYPE_SAMPLER:
    case Enums::TYPE_SAMPLER2D:
    case Enums::TYPE_SAMPLERCUBE:
    case Enums::TYPE_SAMPLER_DEPTH_MS:
    case Enums::TYPE_UINT:
    case Enums::TYPE_SAMPLER_STATE: return 4;
    default:
      EngineAssertCheck(false, "(false)", "gfxShader", 1320, "int __cdecl cShader::getVariableSize(enum kVariableType)",
                        nullptr);
      return -1;
  }
}

int32_t cShader::getVariableAlign(kVariableType type) {
  switch (type) {
    case Enums::TYPE_SAMPLER:
    case Enums::TYPE_SAMPLER2D:
    case Enums::TYPE_SAMPLERCUBE:
    case Enums::TYPE_SAMPLER_DEPTH_MS:
    case Enums::TYPE_SAMPLER_STATE: return 4;
    case Enums::TYPE_VOID:
    case Enums::TYPE_NONE: break;
    default:
      if (type >= 0 && type < Enums::TYPE_VOID) return 16;
      break;
  }
  EngineAssertCheck(false, "(false)", "gfxShader", 1440, "int __cdecl cShader::getVariableAlign(enum kVariableType)",
                    nullptr);
  return 4;
}

int32_t cShader::targetForGLVersion(int32_t version) {
  const int32_t target = cComplexXMLShader::GLSLTargetForContextVersion(version);
  // Contexts older than 2.1 (or none at all) get the oldest desktop text.
  return target < 0 ? Enums::SHADER_COMPILE_GLSL_120 : target;
}

bool cShader::isConstantName(const std::string& name) const {
  if (m_description == nullptr) return false;
  for (const sCXSHVariable& constant : m_description->consts) {
    if (constant.name == name) return true;
  }
  return false;
}

cShaderVariable* cShader::findVariable(const std::string& name) const {
  auto found = m_variableIndex.find(name);
  return found != m_variableIndex.end() ? found->second : nullptr;
}

bool cShader::hasAttribute(int32_t index) const { return getAttributeLocation(index) != -1; }

void cShader::DropVariables() {
  for (auto& variable : m_variables) {
    variable->m_owner = nullptr;
    variable->m_dirty = 0;
    m_retired.push_back(std::move(variable));
  }
  m_variables.clear();
  m_variableIndex.clear();
}

int32_t cShader::load(const std::string& folder, const std::string& name, int32_t options) {
  m_folder = folder;
  m_name = name;
  m_options = options;
  const std::string path = folder == "./" ? name : folder + name;

  DropVariables();
  // The variant keys do not cover the file's text: texts of an earlier
  // description must not answer for the new one.
  m_textCache.clear();
  m_description = std::make_unique<cComplexXMLShader>(path);
  if ((options & 0x8) != 0) m_description->flags |= Enums::CXSH_OPTION_DYNAMIC_MATRIX;
  if ((options & 0x20) != 0) {
    cXD3D* device = Device();
    m_description->SetOption(Enums::CXSH_OPTION_BINDLESS,
                             device != nullptr ? device->GetCapValue(CXD3D_CAPS_BINDLESS) : 0);
  }
  m_stateFlags = kStateLoaded;
  if (m_description->loadFailed) return 0;
  rebuild(kBuildText);
  return 1;
}

void cShader::rebuild(int32_t request) {
  switch (request) {
    case kBuildText: {
      if (m_description != nullptr) {
        for (const auto& variable : m_variables) {
          int32_t value = 0;
          if (!variable->isConstant() || !variable->getInt(&value, 0)) continue;
          for (sCXSHVariable& constant : m_description->consts) {
            if (constant.name == variable->getName()) constant.value = value;
          }
        }
      }
      sShaderValueSnapshot snapshot;
      snapshot.Capture(*this);
      DropVariables();
      if (build(kBuildText) == 0) {
        releaseGL();
        return;
      }
      layoutUniforms();
      snapshot.Restore(*this);
      m_stateFlags = (m_stateFlags & ~kStateNeedsText) | kStateNeedsCompile;
      return;
    }
    case kBuildCompile:
      if (build(kBuildCompile) == 0) {
        releaseGL();
      } else {
        m_stateFlags &= ~kStateNeedsCompile;
      }
      return;
    case kBuildAhead:
      if ((m_stateFlags & kStateNeedsCompile) != 0) build(kBuildAhead);
      return;
    default: return;
  }
}

int32_t cShader::build(int32_t request) {
  if (request == kBuildText) {
    if (m_description == nullptr) return 1;
    cXD3D* device = Device();
    const int32_t target = targetForGLVersion(device != nullptr ? device->GetGLVersion() : 0);
    m_description->flags &= ~Enums::CXSH_OPTION_BUILD;
    m_transpose = 1;
    m_stages.clear();
    for (int32_t kind : {Enums::CXSH_STAGE_VERTEX, Enums::CXSH_STAGE_PIXEL}) {
      const std::string key = m_description->GetCompileKey(target, kind, kShaderVertexFormat);
      auto cached = m_textCache.find(key);
      if (cached == m_textCache.end()) {
        sShaderStage stage;
        stage.kind = kind;
        stage.text = m_description->Compile(target, kind, stage.uniforms, kShaderVertexFormat);
        stage.constants = m_description->consts;
        stage.md5 = MD5String(stage.text);
        cached = m_textCache.emplace(key, std::move(stage)).first;
      }
      m_stages.push_back(cached->second);
    }
    return 1;
  }
  if (request == kBuildCompile) {
    for (sShaderStage& stage : m_stages) {
      if (compileStage(stage) == 0) return 0;
    }
    if (link() == 0) return 0;
    for (int32_t i = 0; i < kAttributeCount; ++i) m_attributes[i] = glGetAttribLocation(m_program, kAttributeNames[i]);
    for (int32_t unit = 0; unit < 8; ++unit) {
      if (cShaderVariable* sampler = findVariable(GetUniformNameByType(kUniformTexture0 + unit))) {
        sampler->setInt(&unit, 1);
      }
    }
    return 1;
  }
  return 1;
}

int32_t cShader::compileStage(sShaderStage& stage) {
  cXScopedLock guard(cXD3D::GetLock());
  const std::string key = stage.md5.empty() ? MD5String(stage.text) : stage.md5;
  auto& cache = stage.kind == Enums::CXSH_STAGE_VERTEX ? m_vertexObjects : m_pixelObjects;
  uint32_t& inUse = stage.kind == Enums::CXSH_STAGE_VERTEX ? m_vertexShader : m_pixelShader;
  auto found = cache.find(key);
  if (found != cache.end()) {
    inUse = found->second;
    return 1;
  }
  const GLuint object = glCreateShader(stage.kind == Enums::CXSH_STAGE_VERTEX ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
  const GLchar* source = stage.text.c_str();
  glShaderSource(object, 1, &source, nullptr);
  glCompileShader(object);
  GLint status = GL_FALSE;
  glGetShaderiv(object, GL_COMPILE_STATUS, &status);
  if (status != GL_TRUE) {
    GLint length = 0;
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) glGetShaderInfoLog(object, length, nullptr, log.data());
    if (!log.empty() && log.back() == '\0') log.pop_back();
    glDeleteShader(object);  // a failed object is never reused
    reportCompileError(getLogName(), stage.text, log);
    return 0;
  }
  inUse = object;
  cache.emplace(key, object);
  return 1;
}

int32_t cShader::link() {
  cXScopedLock guard(cXD3D::GetLock());
  std::string key;
  for (const sShaderStage& stage : m_stages) key += stage.md5;
  auto found = m_programs.find(key);
  if (found != m_programs.end()) {
    m_program = found->second;
    return 1;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, m_vertexShader);
  glAttachShader(program, m_pixelShader);
  for (GLuint i = 0; i < static_cast<GLuint>(kAttributeCount); ++i)
    glBindAttribLocation(program, i, kAttributeNames[i]);
  glLinkProgram(program);
  GLint status = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &status);
  if (status != GL_TRUE) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    if (length > 0) {
      std::string log(static_cast<size_t>(length), '\0');
      glGetProgramInfoLog(program, length, nullptr, log.data());
      if (!log.empty() && log.back() == '\0') log.pop_back();
      reportCompileError(getLogName(), std::string(), log);
    }
    glDeleteProgram(program);
    return 0;
  }
  m_program = program;
  m_programs.emplace(key, program);
  return 1;
}

void cShader::reportCompileError(const std::string& file, const std::string& text, const std::string& log) {
  std::string numbered = "[1]";
  int32_t line = 1;
  for (char c : text) {
    if (c == '\n') {
      numbered += "\n[" + std::to_string(++line) + "]";
    } else {
      numbered += c;
    }
  }
  if (log.empty()) return;
  XLog(LOG_FATAL, "cXShader", "File:\n%s\nSource:\n%s\nCompile error:\n%s", file.c_str(), numbered.c_str(),
       log.c_str());
}

int32_t cShader::prepare(uint32_t vertexFormat) {
  m_drawVertexFormat = vertexFormat;
  // The bone palette goes first, so the owner's callbacks see it (and may
  // still change it).
  if (cXD3D* device = Device(); device != nullptr && device->Hooks().skinningUniforms != nullptr) {
    device->Hooks().skinningUniforms(m_kernel, this);
  }
  if (m_callback != nullptr) m_callback->setShaderUniforms(this);
  if (m_drawCallback) m_drawCallback(this);

  if ((m_stateFlags & kStateNeedsText) != 0) {
    XLog(LOG_ERROR, "cXShader", "RC_PREPARE %s", getLogName().c_str());
    rebuild(kBuildText);
  }
  bool newProgram = false;
  if ((m_stateFlags & kStateNeedsCompile) != 0) {
    XLog(LOG_ERROR, "cXShader", "RC_COMPILE: %s", getLogName().c_str());
    if (build(kBuildCompile) == 0) {
      releaseGL();
    } else {
      m_stateFlags &= ~kStateNeedsCompile;
    }
    for (auto& variable : m_variables) variable->resolve();
    newProgram = true;
  }

  cManShader* manager = Manager();
  if (manager != nullptr && manager->GetProgramApplied() == 0) {
    manager->SetProgramApplied(1);
    GLOf(Device()).UseProgram(m_program);
  } else if (manager == nullptr || newProgram) {
    GLOf(Device()).UseProgram(m_program);
  }

  cXD3D* device = Device();
  cShaderVariable* time = findVariable(GetUniformNameByType(kUniformTime));
  cShaderVariable* timePi = findVariable(GetUniformNameByType(kUniformTimePi));
  if (time != nullptr || timePi != nullptr) {
    const float seconds = m_kernel != nullptr && m_kernel->m_clock != nullptr
                              ? static_cast<float>(m_kernel->m_clock->GetRunTime())
                              : 0.0f;
    const float wrapped = std::fmod(seconds, kTimePiPeriod);
    if (time != nullptr) time->setFloat(&seconds, 1);
    if (timePi != nullptr) timePi->setFloat(&wrapped, 1);
  }
  if (cShaderVariable* renderSize = findVariable(GetUniformNameByType(kUniformRenderSize))) {
    float size[2] = {0.0f, 0.0f};
    if (device != nullptr) device->GetScreenSizeF(&size[0], &size[1]);
    renderSize->setFloat2(size, 1);
  }

  const bool bothEyes = device != nullptr && device->GetRenderState(CXD3D_RS_CUSTOMVIEWPORT) != 0 &&
                        device->GetRenderState(CXD3D_RS_STEREOEYE) == 2;
  if (!bothEyes) setAutoUniforms(0, false);
  for (auto& variable : m_variables) variable->upload();
  return 1;
}

void cShader::setAutoUniforms(int32_t pass, bool upload) {
  cManCamera* camera = m_kernel != nullptr ? m_kernel->m_manCamera : nullptr;
  if (camera != nullptr) {
    for (int32_t type = 0; type < 9; ++type) {
      cShaderVariable* variable = findVariable(GetUniformNameByType(type));
      if (variable == nullptr) continue;
      float matrix[16];
      camera->GetMatrix(matrix, kCameraMatrixOf[type]);
      variable->setMatrix(matrix, 1);
    }
  }
  cXD3D* device = Device();
  const bool vr = device != nullptr && device->GetRenderState(CXD3D_RS_CUSTOMVIEWPORT) != 0;
  if (cShaderVariable* position = findVariable(GetUniformNameByType(kUniformCameraPos))) {
    float eye[3] = {0.0f, 0.0f, 0.0f};
    if (vr && camera != nullptr) {
      const VECTOR3 point = camera->GetEye();
      eye[0] = point.x;
      eye[1] = point.y;
      eye[2] = point.z;
    } else if (camera != nullptr) {
      float inverseView[16];
      camera->GetMatrix(inverseView, cManCamera::MATRIX_VIEW_INVERSE);
      eye[0] = inverseView[12];
      eye[1] = inverseView[13];
      eye[2] = inverseView[14];
    }
    position->setFloat3(eye, 1);
  }
  const int32_t selection = vr ? device->GetRenderState(CXD3D_RS_STEREOEYE) : -1;
  if (cShaderVariable* stereo = findVariable(GetUniformNameByType(kUniformStereoEye))) {
    int32_t value = 0;
    if (selection == 0) value = 1;
    if (selection == 1) value = 2;
    if (selection == 2) value = pass;
    stereo->setInt(&value, 1);
  }
  if (cShaderVariable* selected = findVariable(GetUniformNameByType(kUniformSelectedEye))) {
    int32_t value = 0;
    if (selection == 1) value = 1;
    if (selection == 2) value = pass - 1 < 0 ? 0 : (pass - 1 > 1 ? 1 : pass - 1);
    selected->setInt(&value, 1);
  }
  if (upload) {
    for (auto& variable : m_variables) variable->upload();
  }
}

void cShader::layoutUniforms() {
  if (!m_variables.empty()) return;
  struct sDeclaration {
    const sCXSHVariable* source;
    bool constant;
  };
  std::vector<sDeclaration> gathered;
  std::unordered_map<std::string, bool> seen;
  for (const sShaderStage& stage : m_stages) {
    for (const sCXSHVariable& uniform : stage.uniforms) {
      if (seen.emplace(uniform.name, true).second) gathered.push_back({&uniform, false});
    }
  }
  for (const sShaderStage& stage : m_stages) {
    for (const sCXSHVariable& constant : stage.constants) {
      if (seen.emplace(constant.name, true).second) gathered.push_back({&constant, true});
    }
  }

  int32_t regular = 0;
  for (const sDeclaration& declaration : gathered) {
    if (declaration.constant) continue;
    const kVariableType type = static_cast<kVariableType>(declaration.source->type);
    const int32_t size = getVariableSize(type);
    const int32_t align = getVariableAlign(type);
    if (size <= 0) continue;  // void or unknown: refused by the assertion above
    const int32_t pad = (align - regular % align) % align;
    auto variable = std::make_unique<cShaderVariable>(this, declaration.source->name);
    variable->m_type = type;
    variable->m_count = declaration.source->size < 1 ? 1 : declaration.source->size;
    variable->m_offset = regular + pad;
    regular += pad + variable->m_count * size;
    m_variableIndex[variable->m_name] = variable.get();
    m_variables.push_back(std::move(variable));
  }
  int32_t constants = 0;
  for (const sDeclaration& declaration : gathered) {
    if (!declaration.constant) continue;
    const kVariableType type = static_cast<kVariableType>(declaration.source->type);
    const int32_t size = getVariableSize(type);
    if (size <= 0) continue;
    auto variable = std::make_unique<cShaderVariable>(this, declaration.source->name);
    variable->m_type = type;
    variable->m_count = -1;
    variable->m_offset = regular + constants;
    variable->m_rangeFirst = declaration.source->min;
    variable->m_rangeLast = declaration.source->max;
    constants += size;
    m_variableIndex[variable->m_name] = variable.get();
    m_variables.push_back(std::move(variable));
  }

  const size_t blockSize = static_cast<size_t>(constants + regular + (16 - regular % 16) % 16);
  // Always zeroed: the new variables start from 0, not from whatever the
  // previous layout left in their slots.
  if (blockSize > 0) m_block.assign(blockSize, 0);
  for (auto& variable : m_variables) {
    variable->rebind();
    // Constants start at the value the text was generated with.
    if (!variable->isConstant() || m_description == nullptr || getVariableSize(variable->m_type) != 4) continue;
    for (const sCXSHVariable& constant : m_description->consts) {
      if (constant.name != variable->m_name) continue;
      std::memcpy(m_block.data() + variable->m_offset, &constant.value, 4);
      break;
    }
  }
}

void cShader::copyVariables(const cShader& source) {
  for (auto& variable : m_variables) {
    const cShaderVariable* from = source.findVariable(variable->getName());
    if (from == nullptr || from->getType() != variable->getType()) continue;
    switch (variable->getType()) {
      case Enums::TYPE_VEC2: {
        float v[2];
        if (from->getFloat2(v, 0)) variable->setFloat2(v, 1);
        break;
      }
      case Enums::TYPE_VEC3: {
        float v[3];
        if (from->getFloat3(v, 0)) variable->setFloat3(v, 1);
        break;
      }
      case Enums::TYPE_VEC4: {
        float v[4];
        if (from->getFloat4(v, 0)) variable->setFloat4(v, 1);
        break;
      }
      case Enums::TYPE_MAT4: {
        float v[16];
        if (from->getMatrix(v, 0)) variable->setMatrix(v, 1);
        break;
      }
      case Enums::TYPE_FLOAT: {
        float v = 0.0f;
        if (from->getFloat(&v, 0)) variable->setFloat(&v, 1);
        break;
      }
      case Enums::TYPE_INT: {
        int32_t v = 0;
        if (from->getInt(&v, 0)) variable->setInt(&v, 1);
        break;
      }
      case Enums::TYPE_SAMPLER2D:
      case Enums::TYPE_SAMPLERCUBE: variable->setAux(from->getAux()); break;
      default: break;
    }
  }
}

void cShader::releaseGL() {
  {
    cXScopedLock guard(cXD3D::GetLock());
    // Objects exist only when a context made them; without GL entry points
    // there is nothing to delete.
    if (glDeleteShader != nullptr) {
      for (const auto& [key, object] : m_vertexObjects) glDeleteShader(object);
      for (const auto& [key, object] : m_pixelObjects) glDeleteShader(object);
    }
    if (glDeleteProgram != nullptr) {
      for (const auto& [key, program] : m_programs) glDeleteProgram(program);
    }
    m_vertexObjects.clear();
    m_pixelObjects.clear();
    m_programs.clear();
    if (m_bufferObject != 0 && glDeleteBuffers != nullptr) glDeleteBuffers(1, &m_bufferObject);
    m_bufferObject = 0;
    m_vertexShader = 0;
    m_pixelShader = 0;
    m_program = 0;
  }
  m_textCache.clear();
  DropVariables();
  m_block.clear();
  m_block.shrink_to_fit();
}

void cShader::reload() {
  sShaderValueSnapshot snapshot;
  snapshot.Capture(*this);
  releaseGL();
  load(m_folder, m_name, m_options);
  for (auto& variable : m_variables) variable->resolve();
  snapshot.Restore(*this);
}

// --- value snapshot --------------------------------------------------------

sShaderValueSnapshot::sShaderValueSnapshot() {
  auto prepare = [](auto& map) {
    map.max_load_factor(1.0f);
    map.rehash(8);
  };
  prepare(integers);
  prepare(floats);
  prepare(vectors2);
  prepare(vectors3);
  prepare(vectors4);
  prepare(matrices);
  prepare(samplers);
}

void sShaderValueSnapshot::Capture(const cShader& shader) {
  for (size_t i = 0; i < shader.getVariableCount(); ++i) {
    const cShaderVariable* variable = shader.getVariable(i);
    const std::string& name = variable->getName();
    switch (variable->getType()) {
      case Enums::TYPE_INT: {
        int32_t v = 0;
        if (variable->getInt(&v, 0)) integers[name] = v;
        break;
      }
      case Enums::TYPE_FLOAT: {
        float v = 0.0f;
        if (variable->getFloat(&v, 0)) floats[name] = v;
        break;
      }
      case Enums::TYPE_VEC2: {
        std::array<float, 2> v{};
        if (variable->getFloat2(v.data(), 0)) vectors2[name] = v;
        break;
      }
      case Enums::TYPE_VEC3: {
        std::array<float, 3> v{};
        if (variable->getFloat3(v.data(), 0)) vectors3[name] = v;
        break;
      }
      case Enums::TYPE_VEC4: {
        std::array<float, 4> v{};
        if (variable->getFloat4(v.data(), 0)) vectors4[name] = v;
        break;
      }
      case Enums::TYPE_MAT4: {
        std::array<float, 16> v{};
        if (variable->getMatrix(v.data(), 0)) matrices[name] = v;
        break;
      }
      case Enums::TYPE_SAMPLER2D:
      case Enums::TYPE_SAMPLERCUBE: samplers[name] = static_cast<uint32_t>(variable->getAux()); break;
      default: break;
    }
  }
}

void sShaderValueSnapshot::Restore(cShader& shader) const {
  for (size_t i = 0; i < shader.getVariableCount(); ++i) {
    cShaderVariable* variable = shader.getVariable(i);
    const std::string& name = variable->getName();
    switch (variable->getType()) {
      case Enums::TYPE_INT:
        if (auto found = integers.find(name); found != integers.end()) variable->setInt(&found->second, 1);
        break;
      case Enums::TYPE_FLOAT:
        if (auto found = floats.find(name); found != floats.end()) variable->setFloat(&found->second, 1);
        break;
      case Enums::TYPE_VEC2:
        if (auto found = vectors2.find(name); found != vectors2.end()) variable->setFloat2(found->second.data(), 1);
        break;
      case Enums::TYPE_VEC3:
        if (auto found = vectors3.find(name); found != vectors3.end()) variable->setFloat3(found->second.data(), 1);
        break;
      case Enums::TYPE_VEC4:
        if (auto found = vectors4.find(name); found != vectors4.end()) variable->setFloat4(found->second.data(), 1);
        break;
      case Enums::TYPE_MAT4:
        if (auto found = matrices.find(name); found != matrices.end()) variable->setMatrix(found->second.data(), 1);
        break;
      case Enums::TYPE_SAMPLER2D:
      case Enums::TYPE_SAMPLERCUBE:
        if (auto found = samplers.find(name); found != samplers.end()) {
          variable->setAux(static_cast<int32_t>(found->second));
        }
        break;
      default: break;
    }
  }
}

}  // namespace zqv
