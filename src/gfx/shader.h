// A GPU program built from a shader description (".cxsh"), with its uniforms
// kept in one CPU-side block. Values are written through the variables'
// typed setters at any time and sent to OpenGL, only when changed, by
// `cShader::prepare` right before a draw. Text generation, compiling and
// linking are recorded in the state flags and done by the next preparation
// on the main thread; identical texts compile, and identical pairs link, once.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "gfx/resource_manager.h"
#include "shaderc/complex_xml_shader.h"
#include "shaderc/shader_enums.h"

namespace zqv {

class cXKernel;
class cXD3D;
class cShader;
class cManShader;
struct MATRIX4;
struct VECTOR3;
struct VECTOR4;

using kVariableType = cComplexXMLShaderEnums::kVariableType;

// The owner of a shader sets its per-draw uniforms here; the shader calls it
// before every draw.
class iXShaderCallback {
 public:
  virtual ~iXShaderCallback() = default;
  virtual void setShaderUniforms(cShader* shader) = 0;
};

// One uniform (or compile-time constant) of a shader: a typed slot in the
// owner's uniform block, its GL location and a dirty flag.
class cShaderVariable {
 public:
  static constexpr int32_t kLocationUnknown = -1;
  static constexpr int32_t kLocationConstant = -2;

  cShaderVariable(cShader* owner, std::string name);
  cShaderVariable(const cShaderVariable&) = delete;
  cShaderVariable& operator=(const cShaderVariable&) = delete;

  // Setters write count elements from values. Each checks the declared type
  // and count: a setter of another type, a count of 0 or above the
  // variable's, or a variable its shader has dropped logs and writes
  // nothing (answers false).
  // Integers (int, the sampler kinds, uint, constants): an element is written
  // and the variable marked dirty only when it changes; a changed constant
  // asks the owner for new text.
  bool setInt(const int32_t* values, int32_t count);
  bool setFloat(const float* values, int32_t count);
  bool setFloat2(const float* values, int32_t count);
  bool setFloat3(const float* values, int32_t count);
  bool setFloat4(const float* values, int32_t count);
  bool setFloat4(const VECTOR4* values, int32_t count);
  bool setMatrix(const MATRIX4* values, int32_t count);
  bool setMatrix(const float* values, int32_t count);
  // Bindless handles, 8 bytes each.
  bool setHandle(const uint64_t* values, int32_t count);
  // One-value forms (count 1) for the callers that set a single value.
  bool setInt(int32_t value) { return setInt(&value, 1); }
  bool setFloat(float value) { return setFloat(&value, 1); }
  bool setFloat3(const VECTOR3& value);
  // The sampler kinds' own value (9 and 11); dirty only when it changes.
  void setAux(int32_t value);
  // Dirty when the program uses the variable.
  void markDirty();

  // Element index of the block; false (output untouched) for a wrong type or
  // index.
  bool getInt(int32_t* out, int32_t index) const;
  bool getFloat(float* out, int32_t index) const;
  bool getFloat2(float* out, int32_t index) const;
  bool getFloat3(float* out, int32_t index) const;
  bool getFloat4(float* out, int32_t index) const;
  bool getMatrix(float* out, int32_t index) const;
  int32_t getAux() const { return m_aux; }

  // Looks the location up in the owner's program; false for an empty name
  // or a uniform the program does not use.
  bool resolve();
  // Points the variable at its owner's block again (location unknown, or
  // constant).
  void rebind();
  // Sends the values when dirty; false when there was nothing to send.
  bool upload();

  const std::string& getName() const { return m_name; }
  kVariableType getType() const { return m_type; }
  int32_t getCount() const { return m_count; }  // -1 for a constant
  int32_t getOffset() const { return m_offset; }
  int32_t getLocation() const { return m_location; }
  bool isDirty() const { return m_dirty != 0; }
  bool isConstant() const { return m_location == kLocationConstant; }
  int32_t getRangeFirst() const { return m_rangeFirst; }
  int32_t getRangeLast() const { return m_rangeLast; }
  // Null once the shader has dropped the variable (rebuild, failed compile,
  // release); the record itself stays valid while the shader lives.
  cShader* getOwner() const { return m_owner; }

 private:
  friend class cShader;

  // The address of element index when the variable may be accessed with
  // this type; null (logged when report is true) otherwise.
  uint8_t* Element(int32_t index, bool (*accepts)(int32_t), const char* setter, int32_t count, bool report) const;
  bool Write(const void* values, int32_t count, bool (*accepts)(int32_t), const char* setter);
  bool Read(void* out, int32_t index, bool (*accepts)(int32_t), int32_t bytes) const;

  cShader* m_owner = nullptr;
  std::string m_name;
  kVariableType m_type = cComplexXMLShaderEnums::TYPE_NONE;
  int32_t m_count = 0;
  int32_t m_dirty = 0;
  int32_t m_offset = 0;
  int32_t m_aux = 0;
  int32_t m_rangeFirst = 0;
  int32_t m_rangeLast = 0;
  int32_t m_location = kLocationUnknown;
};

// One generated stage: its kind, text and the declarations the text uses.
struct sShaderStage {
  int32_t kind = 0;  // 0 vertex, 1 pixel
  std::string text;
  std::vector<sCXSHVariable> uniforms;
  std::vector<sCXSHVariable> constants;
  std::string md5;  // of the text, the compile key
};

// The family tag of shaders in their manager.
enum SHADER_MEM_TYPE : int32_t {};

class cShader : public cManagerEx<SHADER_MEM_TYPE, cShader> {
 public:
  // State flags.
  static constexpr uint32_t kStateLoaded = 0x1;
  static constexpr uint32_t kStateNeedsText = 0x2;
  static constexpr uint32_t kStateNeedsCompile = 0x4;
  // Rebuild requests.
  static constexpr int32_t kBuildText = 2;
  static constexpr int32_t kBuildCompile = 4;
  static constexpr int32_t kBuildAhead = 16;
  static constexpr int32_t kAttributeCount = 6;
  // The vertex layout generated shaders are written for.
  static constexpr int32_t kShaderVertexFormat = 0x10004E;

  using DrawCallback = std::function<bool(cShader*)>;

  explicit cShader(int32_t kind = MANAGER_STATIC);
  ~cShader() override;
  cShader(const cShader&) = delete;
  cShader& operator=(const cShader&) = delete;

  // Size and alignment of a type in the uniform block; -1 and 4 (after the
  // engine assertion) for void and unknown types.
  static int32_t getVariableSize(kVariableType type);
  static int32_t getVariableAlign(kVariableType type);
  // The GLSL target of a context version; GLSL 1.20 below 2.1.
  static int32_t targetForGLVersion(int32_t version);

  // Reads folder + name + ".cxsh" ("./" means no folder) and generates the
  // texts; 0 when the file cannot be read. Compiling waits for prepare.
  int32_t load(const std::string& folder, const std::string& name, int32_t options);
  void rebuild(int32_t request);
  int32_t build(int32_t request);
  int32_t compileStage(sShaderStage& stage);
  int32_t link();
  // Right before a draw, on the main thread: finishes pending work, makes the
  // program current, fills the built-in uniforms and uploads changed ones.
  int32_t prepare(uint32_t vertexFormat);
  void releaseGL();
  // Loads the description again, keeping the variable values.
  void reload();
  void reportCompileError(const std::string& file, const std::string& text, const std::string& log);

  void layoutUniforms();
  void setAutoUniforms(int32_t pass, bool upload);
  void copyVariables(const cShader& source);
  cShaderVariable* findVariable(const std::string& name) const;
  bool hasAttribute(int32_t index) const;
  cComplexXMLShader* getDescription() const { return m_description.get(); }
  // True when the description declares a compile-time constant of the name.
  bool isConstantName(const std::string& name) const;

  // Variables in layout order.
  size_t getVariableCount() const { return m_variables.size(); }
  cShaderVariable* getVariable(size_t index) const {
    return index < m_variables.size() ? m_variables[index].get() : nullptr;
  }
  const std::vector<uint8_t>& getBlock() const { return m_block; }
  uint8_t* blockData() { return m_block.data(); }

  uint32_t getStateFlags() const { return m_stateFlags; }
  void setStateFlags(uint32_t flags) { m_stateFlags = flags; }
  iXShaderCallback* getCallback() const { return m_callback; }
  void setCallback(iXShaderCallback* callback) { m_callback = callback; }
  void setDrawCallback(DrawCallback callback) { m_drawCallback = std::move(callback); }
  const std::string& getFolder() const { return m_folder; }
  const std::string& getBaseName() const { return m_name; }
  int32_t getOptions() const { return m_options; }
  uint8_t getTranspose() const { return m_transpose; }
  uint32_t getDrawVertexFormat() const { return m_drawVertexFormat; }
  const std::vector<sShaderStage>& getStages() const { return m_stages; }
  uint32_t getProgram() const { return m_program; }
  uint32_t getVertexShader() const { return m_vertexShader; }
  uint32_t getPixelShader() const { return m_pixelShader; }
  int32_t getAttributeLocation(int32_t index) const {
    return index >= 0 && index < kAttributeCount ? m_attributes[index] : -1;
  }
  // Distinct compiled objects and linked programs kept by the caches.
  size_t getCompiledObjectCount() const { return m_vertexObjects.size() + m_pixelObjects.size(); }
  size_t getProgramCount() const { return m_programs.size(); }
  // The name compile errors and the preparation log carry.
  std::string getLogName() const;

 private:
  friend class cShaderVariable;

  cXD3D* Device() const;
  cManShader* Manager() const;
  // Moves every variable to the retired list: callers holding one keep a
  // valid record that no longer belongs to the shader.
  void DropVariables();

  cXKernel* m_kernel = nullptr;
  std::string m_folder;
  std::string m_name;
  int32_t m_options = 1;
  iXShaderCallback* m_callback = nullptr;
  DrawCallback m_drawCallback;
  uint8_t m_transpose = 1;
  uint32_t m_stateFlags = kStateLoaded;
  std::unique_ptr<cComplexXMLShader> m_description;
  uint32_t m_drawVertexFormat = 0;
  std::unordered_map<std::string, sShaderStage> m_textCache;
  std::vector<sShaderStage> m_stages;
  std::unordered_map<std::string, uint32_t> m_vertexObjects;
  std::unordered_map<std::string, uint32_t> m_pixelObjects;
  std::unordered_map<std::string, uint32_t> m_programs;
  uint32_t m_bufferObject = 0;
  uint32_t m_vertexShader = 0;
  uint32_t m_pixelShader = 0;
  uint32_t m_program = 0;
  int32_t m_attributes[kAttributeCount] = {-1, -1, -1, -1, -1, -1};
  std::vector<std::unique_ptr<cShaderVariable>> m_variables;
  std::unordered_map<std::string, cShaderVariable*> m_variableIndex;
  std::vector<std::unique_ptr<cShaderVariable>> m_retired;
  std::vector<uint8_t> m_block;
};

// The values of a shader's variables by name and type, carried across a
// rebuild or a reload. Element 0 only; sampler kinds keep their own value.
struct sShaderValueSnapshot {
  sShaderValueSnapshot();

  void Capture(const cShader& shader);
  void Restore(cShader& shader) const;

  std::unordered_map<std::string, int32_t> integers;
  std::unordered_map<std::string, float> floats;
  std::unordered_map<std::string, std::array<float, 2>> vectors2;
  std::unordered_map<std::string, std::array<float, 3>> vectors3;
  std::unordered_map<std::string, std::array<float, 4>> vectors4;
  std::unordered_map<std::string, std::array<float, 16>> matrices;
  std::unordered_map<std::string, uint32_t> samplers;
};

}  // namespace zqv
