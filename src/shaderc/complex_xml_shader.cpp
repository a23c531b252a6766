#include "shaderc/complex_xml_shader.h"

#include <atomic>
#include <cstring>
#include <string_view>

#include "fs/md5.h"
#include "kernel/kernel.h"
#include "shaderc/shader_xml.h"

namespace zqv {

namespace {

// The graphics area's bindless-texture query, installed with its device.
struct sBindlessLink : iKernelApplicationPart {
  std::atomic<cComplexXMLShader::BindlessKindQuery> query{nullptr};
};

std::atomic<cComplexXMLShader::BindlessKindQuery>& BindlessKindQuerySlot() {
  return GetKernel()->GetApplicationPart<sBindlessLink>().query;
}

const char* const kDescriptionExtension = ".cxsh";

std::string AttributeText(const tinyxml2::XMLElement* element, const char* name) {
  const char* value = element->Attribute(name);
  return value != nullptr ? value : "";
}

// Absent or unreadable counts as 0.
int32_t AttributeInt(const tinyxml2::XMLElement* element, const char* name) {
  int value = 0;
  if (element->QueryIntAttribute(name, &value) != tinyxml2::XML_SUCCESS) return 0;
  return value;
}

// Array lengths: 0 or absent means a plain variable. A negative length is
// no array either; taking it as 1 keeps it out of every later size sum.
int32_t AttributeSize(const tinyxml2::XMLElement* element) {
  int32_t size = AttributeInt(element, "size");
  return size > 0 ? size : 1;
}

// The element's code: every text and CDATA child joined, so code split by a
// comment, or set in CDATA after a line break, arrives whole.
std::string ElementCode(const tinyxml2::XMLElement* element) {
  std::string code;
  for (const tinyxml2::XMLNode* node = element->FirstChild(); node != nullptr; node = node->NextSibling()) {
    if (const tinyxml2::XMLText* text = node->ToText(); text != nullptr && text->Value() != nullptr) {
      code += text->Value();
    }
  }
  return code;
}

bool IsNamed(const tinyxml2::XMLElement* element, const char* name) { return std::strcmp(element->Name(), name) == 0; }

sCXSHFunction ReadFunction(const tinyxml2::XMLElement* element) {
  sCXSHFunction function;
  function.declaration.name = AttributeText(element, "name");
  function.declaration.type = cComplexXMLShader::ParseTypeName(AttributeText(element, "ret"));
  function.declaration.precision = cComplexXMLShader::ParsePrecision(AttributeText(element, "precision"));
  function.declaration.size = 0;
  function.parameter = AttributeText(element, "parameter");
  function.body = ElementCode(element);
  return function;
}

// Uniforms and varyings without a precision get medium.
int32_t DeclaredPrecision(const tinyxml2::XMLElement* element) {
  int32_t precision = cComplexXMLShader::ParsePrecision(AttributeText(element, "precision"));
  return precision == cComplexXMLShader::CXSH_PRECISION_UNSPECIFIED ? cComplexXMLShader::CXSH_PRECISION_MEDIUM
                                                                    : precision;
}

sCXSHVariable MakeVariable(std::string name, int32_t type, int32_t value, int32_t size, int32_t precision) {
  sCXSHVariable variable;
  variable.name = std::move(name);
  variable.type = type;
  variable.value = value;
  variable.size = size;
  variable.precision = precision;
  return variable;
}

}  // namespace

// ---- reading the description -------------------------------------------------

namespace {

// Fills a description from the root element of its file.
class cDescriptionReader {
 public:
  explicit cDescriptionReader(cComplexXMLShader& shader) : m_shader(shader) {}

  void ReadRoot(const tinyxml2::XMLElement* root) {
    for (const tinyxml2::XMLElement* section = root->FirstChildElement(); section != nullptr;
         section = section->NextSiblingElement()) {
      if (IsNamed(section, "options")) {
        ReadOptions(section);
      } else if (IsNamed(section, "uniforms")) {
        for (const tinyxml2::XMLElement* e = section->FirstChildElement(); e; e = e->NextSiblingElement()) {
          ReadUniform(e);
        }
      } else if (IsNamed(section, "varyings")) {
        for (const tinyxml2::XMLElement* e = section->FirstChildElement(); e; e = e->NextSiblingElement()) {
          ReadVarying(e);
        }
      } else if (IsNamed(section, "consts")) {
        for (const tinyxml2::XMLElement* e = section->FirstChildElement(); e; e = e->NextSiblingElement()) {
          ReadConst(e);
        }
      } else if (IsNamed(section, "vertex")) {
        m_shader.vertexCode = ElementCode(section);
      } else if (IsNamed(section, "pixel")) {
        m_shader.pixelCode = ElementCode(section);
        m_shader.output = AttributeText(section, "output") == "depth" ? cComplexXMLShader::CXSH_OUTPUT_DEPTH
                                                                      : cComplexXMLShader::CXSH_OUTPUT_COLOR;
      } else if (IsNamed(section, "function")) {
        m_shader.functions.push_back(ReadFunction(section));
      } else if (IsNamed(section, "include")) {
        ReadInclude(section);
      }
    }
  }

 private:
  void ReadOptions(const tinyxml2::XMLElement* options) {
    for (const tinyxml2::XMLElement* e = options->FirstChildElement(); e; e = e->NextSiblingElement()) {
      if (IsNamed(e, "vertex")) {
        ReadPrecisions(e, m_shader.vertexPrecision);
      } else if (IsNamed(e, "pixel")) {
        ReadPrecisions(e, m_shader.pixelPrecision);
      } else if (IsNamed(e, "DynamicMatrix")) {
        m_shader.flags |= cComplexXMLShader::CXSH_OPTION_DYNAMIC_MATRIX;
      } else if (IsNamed(e, "ShaderSkinning")) {
        m_shader.flags |= cComplexXMLShader::CXSH_OPTION_SHADER_SKINNING;
      } else if (IsNamed(e, "BindlessTexture0")) {
        int32_t kind = cComplexXMLShader::QueryBindlessKind();
        if (kind != 0) {
          m_shader.optionValues[cComplexXMLShader::CXSH_OPTION_BINDLESS] = kind;
          m_shader.flags |= cComplexXMLShader::CXSH_OPTION_BINDLESS;
        }
      }
    }
  }

  // An attribute left out sets its precision to unspecified.
  static void ReadPrecisions(const tinyxml2::XMLElement* e, std::array<int32_t, 3>& precision) {
    precision[0] = cComplexXMLShader::ParsePrecision(AttributeText(e, "precisionInteger"));
    precision[1] = cComplexXMLShader::ParsePrecision(AttributeText(e, "precisionFloat"));
    precision[2] = cComplexXMLShader::ParsePrecision(AttributeText(e, "precisionMatrix"));
  }

  void ReadUniform(const tinyxml2::XMLElement* e) {
    int32_t type = cComplexXMLShader::ParseTypeName(e->Name());
    int32_t size = AttributeSize(e);
    if (type == cComplexXMLShader::TYPE_SAMPLER2D || type == cComplexXMLShader::TYPE_SAMPLERCUBE ||
        type == cComplexXMLShader::TYPE_SAMPLER_DEPTH_MS) {
      // Textures are named by their unit, whatever the file calls them.
      int32_t unit = AttributeInt(e, "id");
      m_shader.uniforms.push_back(MakeVariable("Texture" + std::to_string(unit), type, unit, size,
                                               cComplexXMLShader::CXSH_PRECISION_UNSPECIFIED));
      return;
    }
    m_shader.uniforms.push_back(MakeVariable(AttributeText(e, "name"), type, 0, size, DeclaredPrecision(e)));
  }

  void ReadVarying(const tinyxml2::XMLElement* e) {
    m_shader.varyings.push_back(MakeVariable(AttributeText(e, "name"), cComplexXMLShader::ParseTypeName(e->Name()), 0,
                                             AttributeSize(e), DeclaredPrecision(e)));
  }

  // A small range is compiled into the code as a constant (one variant per
  // value); a large one becomes an ordinary uniform.
  void ReadConst(const tinyxml2::XMLElement* e) {
    const char* name = e->Attribute("name");
    if (name == nullptr) return;
    int32_t type = cComplexXMLShader::ParseTypeName(e->Name());
    int32_t min = AttributeInt(e, "min");
    int32_t max = AttributeInt(e, "max");
    // In 64 bits, so a range spanning the whole int is not taken for a small one.
    if (static_cast<int64_t>(max) - static_cast<int64_t>(min) <= 40) {
      sCXSHVariable variable = MakeVariable(name, type, 0, 0, cComplexXMLShader::CXSH_PRECISION_UNSPECIFIED);
      variable.min = min;
      variable.max = max;
      m_shader.consts.push_back(variable);
    } else {
      m_shader.uniforms.push_back(MakeVariable(name, type, 0, 1, cComplexXMLShader::CXSH_PRECISION_UNSPECIFIED));
    }
  }

  // Only the functions of the included file count; its own includes are not
  // followed. A file that cannot be read is skipped.
  void ReadInclude(const tinyxml2::XMLElement* e) {
    const char* name = e->Attribute("name");
    if (name == nullptr) return;
    std::unique_ptr<tinyxml2::XMLDocument> document = LoadShaderXML(name, kDescriptionExtension);
    if (document == nullptr) return;
    const tinyxml2::XMLElement* root = document->FirstChildElement();
    if (root == nullptr) return;
    for (const tinyxml2::XMLElement* f = root->FirstChildElement("function"); f != nullptr;
         f = f->NextSiblingElement("function")) {
      m_shader.functions.push_back(ReadFunction(f));
    }
  }

  cComplexXMLShader& m_shader;
};

}  // namespace

cComplexXMLShader::cComplexXMLShader(std::string fileName) {
  std::unique_ptr<tinyxml2::XMLDocument> document = LoadShaderXML(fileName, kDescriptionExtension);
  const tinyxml2::XMLElement* root = document != nullptr ? document->FirstChildElement() : nullptr;
  if (root != nullptr) {
    loadFailed = false;
    cDescriptionReader(*this).ReadRoot(root);
  }

  // Every description carries these, read or not.
  uniforms.push_back(MakeVariable("SkinningMatrix", TYPE_MAT4, 0, 32, CXSH_PRECISION_MEDIUM));
  uniforms.push_back(MakeVariable("QuaterionVector", TYPE_VEC4, 0, 64, CXSH_PRECISION_MEDIUM));
  uniforms.push_back(MakeVariable("PositionOpacityVector", TYPE_VEC4, 0, 64, CXSH_PRECISION_MEDIUM));
  uniforms.push_back(MakeVariable("ScaleVector", TYPE_VEC3, 0, 64, CXSH_PRECISION_MEDIUM));
  varyings.push_back(MakeVariable("gl_Position", TYPE_NONE, 1, 0, CXSH_PRECISION_UNSPECIFIED));
}

cComplexXMLShader::~cComplexXMLShader() = default;

void cComplexXMLShader::SetBindlessKindQuery(BindlessKindQuery query) { BindlessKindQuerySlot().store(query); }

int32_t cComplexXMLShader::QueryBindlessKind() {
  BindlessKindQuery query = BindlessKindQuerySlot().load();
  return query != nullptr ? query() : 0;
}

// ---- options and compile key -------------------------------------------------

void cComplexXMLShader::SetOption(int32_t bit, int32_t value) {
  if (value != 0) {
    optionValues[bit] = value;
    flags |= bit;
  } else {
    optionValues.erase(bit);
    flags &= ~bit;
  }
}

void cComplexXMLShader::AddOptionVariables(std::vector<sCXSHVariable>& varyingList,
                                           std::vector<sCXSHVariable>& uniformList) const {
  if (flags & CXSH_OPTION_BINDLESS) {
    uniformList.push_back(MakeVariable("allTheSamplers", TYPE_SAMPLER2D_HANDLE, 0, 32, CXSH_PRECISION_UNSPECIFIED));
    sCXSHVariable sampler = MakeVariable("WhichBindlessSampler", TYPE_INT, 0, 1, CXSH_PRECISION_MEDIUM);
    sampler.interpolation = 2;  // flat: one texture index per primitive
    varyingList.push_back(sampler);
  }
  if (flags & CXSH_OPTION_DYNAMIC_MATRIX) {
    varyingList.push_back(MakeVariable("DynamicMatrix", TYPE_MAT4, 0, 1, CXSH_PRECISION_MEDIUM));
    varyingList.push_back(MakeVariable("DynamicOpacity", TYPE_FLOAT, 0, 1, CXSH_PRECISION_MEDIUM));
  }
}

std::string cComplexXMLShader::GetCompileKey(int32_t type, int32_t stage, VERTEX_FORMAT vertexFormat) const {
  std::string key = std::to_string(type) + ", " + std::to_string(stage) + ", " + std::to_string(vertexFormat) + ", " +
                    std::to_string(flags) + ", ";
  // A const is keyed by the value the compile will use: the first const of
  // its name.
  for (const sCXSHVariable& constant : consts) {
    int32_t value = constant.value;
    for (const sCXSHVariable& first : consts) {
      if (first.name == constant.name) {
        value = first.value;
        break;
      }
    }
    key += constant.name + " = " + std::to_string(value);
  }
  return MD5String(key);
}

}  // namespace zqv
