// One shader description (".cxsh"): its uniforms, varyings, consts,
// functions, stage code, options and precisions, and the text tools the
// compiler rewrites dialect code with.
//
// The compiler works on text only: every rewrite is a whole-word
// substitution bounded by one delimiter table, or a plain substring
// replacement.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "shaderc/shader_enums.h"

namespace zqv {

// One declared variable: a uniform, a varying, a const, or an entry of a
// stage's uniform list.
struct sCXSHVariable {
  std::string name;
  int32_t type = cComplexXMLShaderEnums::TYPE_NONE;  // kVariableType
  // Texture uniforms: the texture unit. Consts: the current value, written
  // by the shader side before each compile. "gl_Position": 1.
  int32_t value = 0;
  int32_t size = 0;  // array length; 1 for plain variables, 0 for consts
  int32_t precision = cComplexXMLShaderEnums::CXSH_PRECISION_UNSPECIFIED;
  int32_t min = 0;            // consts only
  int32_t max = 0;            // consts only
  int32_t interpolation = 0;  // varyings: 0 none, 1 no perspective, 2 flat
};

// One function: name, return type and its precision in the declaration.
struct sCXSHFunction {
  sCXSHVariable declaration;
  std::string parameter;  // the parameter list without parentheses
  std::string body;       // the statements without braces
};

// The characters that end a word of shader code.
constexpr std::array<bool, 256> MakeShaderDelimiters() {
  std::array<bool, 256> table{};
  for (unsigned char c : std::string_view(" \t\r\n+-*/!@#$%^&(){}[]<>'\",.:;|=")) table[c] = true;
  return table;
}
inline constexpr std::array<bool, 256> kShaderDelimiters = MakeShaderDelimiters();

using CXSHReplacementMap = std::unordered_map<std::string, std::string>;
// Function name -> stage bits: 1 vertex, 2 pixel.
using CXSHFunctionUsage = std::unordered_map<std::string, int32_t>;

// Metal: per function, the parameters the writer put in front of its own,
// as (argument name, type prefix) in the order they were added.
using CXSHExtraParameters = std::map<std::string, std::vector<std::pair<std::string, std::string>>>;
using CXSHNameSet = std::set<std::string>;

// One branch of an if / else if / else chain: positions into the code, all
// inclusive.
struct sIfBranch {
  int32_t start = 0;           // the "i" of if or the "e" of else
  int32_t end = 0;             // last character (the body's end)
  int32_t conditionBegin = 0;  // plain else: the body's first character
  int32_t conditionEnd = 0;
  int32_t bodyBegin = 0;
  int32_t bodyEnd = 0;  // matching "}" of a braced body, else the first ";"
};

class cComplexXMLShader : public cComplexXMLShaderEnums {
 public:
  // Reads "<fileName>.cxsh" through the file layer. Never fails: loadFailed
  // tells whether the file was read.
  explicit cComplexXMLShader(std::string fileName);
  ~cComplexXMLShader();
  cComplexXMLShader(const cComplexXMLShader&) = delete;
  cComplexXMLShader& operator=(const cComplexXMLShader&) = delete;

  // A nonzero value sets the bit and stores the value; 0 clears both.
  void SetOption(int32_t bit, int32_t value);
  // Adds the varyings and uniforms the option bits ask for to a compile's
  // working lists.
  void AddOptionVariables(std::vector<sCXSHVariable>& varyings, std::vector<sCXSHVariable>& uniforms) const;
  // The MD5 of target, stage, vertex format, flags and the const values.
  std::string GetCompileKey(int32_t type, int32_t stage, VERTEX_FORMAT vertexFormat) const;

  // The generated helper functions of a target, put at the front of a
  // compile's function list.
  void HelperLibrary(int32_t type, std::list<sCXSHFunction>& functions) const;

  // ---- vocabulary of the dialect (no state) ----
  static int32_t ParseTypeName(std::string name);
  // The dialect name of a type code; empty for 22 and codes out of range.
  static const std::string& TypeNameDialect(int32_t type);
  static int32_t ParsePrecision(std::string name);
  // The type name of extra vertex slot k of a vertex format.
  static std::string ExtraAttributeTypeName(VERTEX_FORMAT vertexFormat, int32_t slot);

  // ---- delimiters and identifier rewriting ----
  // The delimiter table is fixed when the program is built: every compile
  // used to refill one shared table, which threads compiling at once raced
  // on.
  static constexpr bool IsDelimiter(char c) { return kShaderDelimiters[static_cast<unsigned char>(c)]; }
  using BoundaryTest = bool (*)(char);
  // Replaces every whole-word occurrence of word. The search resumes behind
  // the inserted text, so a replacement holding the word is left alone.
  static void ReplaceWord(std::string& text, const std::string& word, const std::string& replacement,
                          BoundaryTest isBoundary);
  // Whole-word replacements first, then the plain substring ones.
  static void ApplyReplacements(std::string& text, const CXSHReplacementMap& replacements,
                                const CXSHReplacementMap& suffixReplacements);
  // The per-target renames of dialect words and matrix element suffixes.
  void RewriteIdentifiers(int32_t type, CXSHReplacementMap& replacements, CXSHReplacementMap& suffixReplacements) const;

  // ---- compiling ----
  // The complete text of one stage for one target, empty when the stage has
  // no code. Appends the uniforms the stage uses to `stageUniforms`. The
  // description is not changed.
  std::string Compile(int32_t type, int32_t stage, std::vector<sCXSHVariable>& stageUniforms,
                      VERTEX_FORMAT vertexFormat) const;
  // The desktop GLSL target for a context version (major * 100 + minor * 10),
  // -1 below 2.1.
  static int32_t GLSLTargetForContextVersion(int32_t version);

  // ---- code to platform ----
  // Normalises, rewrites for the target and folds constant if chains.
  static void CodeToPlatform(int32_t type, std::string& code, const CXSHReplacementMap& replacements,
                             const CXSHReplacementMap& suffixReplacements);
  // Comments out; blanks, line breaks and indentation in one canonical form.
  static void NormalizeCode(std::string& code);
  // Replaces every span from `open` through `close`; an unclosed span stays.
  static void ReplaceSpans(std::string& text, const std::string& open, const std::string& close,
                           const std::string& replacement);
  static void FoldConstantIfs(std::string& code);
  static bool FindIfChain(const std::string& code, int32_t start, std::vector<sIfBranch>& chain);
  // Moves the cursor to the character that closes the next `open`.
  static void SkipToMatching(const std::string& code, int32_t& cursor, char open, char close);

  // ---- usage analysis ----
  static int32_t CountWord(std::string text, const std::string& word, BoundaryTest isBoundary);
  // Type and precision of built-in uniform `number` (0 to 26).
  static int32_t BuiltinUniformType(int32_t number);
  static int32_t BuiltinUniformPrecision(int32_t number);

  // ---- GLSL and GLSL ES ----
  static std::string TypeNameGLSL(int32_t type);
  static std::string TypeNameGLSLES(int32_t type);
  static const std::string& InterpolationNameGLSL(int32_t interpolation);
  static const std::string& PrecisionNameGLSL(int32_t precision);
  static void CodeToGLSL(std::string& code, const CXSHReplacementMap& replacements,
                         const CXSHReplacementMap& suffixReplacements);

  // ---- HLSL 9, HLSL 11 and PSSL ----
  static std::string TypeNameHLSL9(int32_t type);
  static std::string TypeNameHLSL11(int32_t type);
  static std::string TypeNamePSSL(int32_t type);
  static void CodeToHLSL9(std::string& code, const CXSHReplacementMap& replacements,
                          const CXSHReplacementMap& suffixReplacements);
  static void CodeToHLSL11(std::string& code, const CXSHReplacementMap& replacements,
                           const CXSHReplacementMap& suffixReplacements);
  static void CodeToPSSL(std::string& code, const CXSHReplacementMap& replacements,
                         const CXSHReplacementMap& suffixReplacements);
  // ---- Metal ----
  static std::string TypeNameMetal(int32_t type);
  static void CodeToMetal(std::string& code, const CXSHReplacementMap& replacements,
                          const CXSHReplacementMap& suffixReplacements);
  // Calls in `body` of the functions with extra parameters pass them; the
  // owner takes the ones it does not have yet.
  static void PropagateExtraParameters(CXSHExtraParameters& extraParameters, CXSHNameSet& parameterlessFunctions,
                                       std::string& body, sCXSHFunction& owner);

  // ReplaceWord that leaves its input alone and returns the result.
  static std::string ReplaceWordCopy(std::string text, const std::string& word, const std::string& replacement,
                                     BoundaryTest isBoundary);
  // Renames calls of `targetName` with one or sixteen arguments to
  // `replacementName`; an unclosed argument list ends the scan.
  static void FixConstructorCalls(std::string& code, const std::string& targetName, const std::string& replacementName);
  // Blanks, most punctuation and braces end a word; letters, digits, "_",
  // "?", "\\", "`" and "~" do not.
  static bool IsWordBreak(char c);
  static bool IsNotAlphanumeric(char c);

  // Every writer takes the same arguments and appends one stage's text to
  // `output`. The HLSL, PSSL and Metal writers may rewrite the function list
  // and the main texts, which are the compile's own copies.
  using Writer = void (cComplexXMLShader::*)(const int32_t& stage, std::vector<sCXSHVariable>& uniforms,
                                             std::vector<sCXSHVariable>& varyings, std::list<sCXSHFunction>& functions,
                                             const VERTEX_FORMAT& vertexFormat, CXSHFunctionUsage& functionUsage,
                                             std::string& pixelMain, std::string& vertexMain,
                                             std::string& output) const;
  // The writer of a target; null for a value outside 0 to 11.
  static Writer WriterFor(int32_t type);
#define CXSH_DECLARE_WRITER(name)                                                                                     \
  void name(const int32_t& stage, std::vector<sCXSHVariable>& uniforms, std::vector<sCXSHVariable>& varyings,         \
            std::list<sCXSHFunction>& functions, const VERTEX_FORMAT& vertexFormat, CXSHFunctionUsage& functionUsage, \
            std::string& pixelMain, std::string& vertexMain, std::string& output) const;
  CXSH_DECLARE_WRITER(GenerateGLSL120)
  CXSH_DECLARE_WRITER(GenerateGLSL130)
  CXSH_DECLARE_WRITER(GenerateGLSL140)
  CXSH_DECLARE_WRITER(GenerateGLSL330)
  CXSH_DECLARE_WRITER(GenerateGLSL400)
  CXSH_DECLARE_WRITER(GenerateGLSL450)
  CXSH_DECLARE_WRITER(GenerateGLSLES2)
  CXSH_DECLARE_WRITER(GenerateGLSLES3)
  CXSH_DECLARE_WRITER(GenerateHLSL9)
  CXSH_DECLARE_WRITER(GenerateHLSL11)
  CXSH_DECLARE_WRITER(GeneratePSSL)
  CXSH_DECLARE_WRITER(GenerateMetal)
#undef CXSH_DECLARE_WRITER

  // Where "BindlessTexture0" reads the render device's bindless kind (1 ARB,
  // 3 NV, 0 none). The graphics core sets it at start-up; unset means none.
  using BindlessKindQuery = int32_t (*)();
  static void SetBindlessKindQuery(BindlessKindQuery query);
  // The render device's bindless kind now (0 when unset).
  static int32_t QueryBindlessKind();

  // ---- the description ----
  int32_t flags = CXSH_OPTION_DEFAULT;
  std::unordered_map<int32_t, int32_t> optionValues;  // option bit -> value
  bool loadFailed = true;
  std::array<int32_t, 3> vertexPrecision = {3, 3, 3};  // integer, float, matrix
  std::array<int32_t, 3> pixelPrecision = {0, 0, 3};
  std::string vertexCode;
  std::string pixelCode;
  int32_t output = CXSH_OUTPUT_COLOR;
  std::list<sCXSHFunction> functions;   // includes expanded in place
  std::vector<sCXSHVariable> consts;    // compile-time consts
  std::vector<sCXSHVariable> varyings;  // then "gl_Position"
  std::vector<sCXSHVariable> uniforms;  // then the four dynamic arrays
};

}  // namespace zqv
