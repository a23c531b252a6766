#include <gtest/gtest.h>

#include <string>

#include "shaderc/complex_xml_shader.h"

using namespace zqv;

namespace {

TEST(Vocabulary, TypeNamesRoundTrip) {
  const char* const names[] = {"vec2",
                               "vec3",
                               "vec4",
                               "mat2",
                               "mat3",
                               "mat4",
                               "float",
                               "int",
                               nullptr,
                               "sampler2D",
                               "sampler2DHandle",
                               "samplerCube",
                               "samplerDepthMS",
                               "uint",
                               "uvec2",
                               "uvec3",
                               "uvec4",
                               "ivec2",
                               "ivec3",
                               "ivec4",
                               "void",
                               "samplerState"};
  for (int32_t code = 0; code < 22; ++code) {
    if (names[code] == nullptr) continue;
    EXPECT_EQ(cComplexXMLShader::ParseTypeName(names[code]), code) << names[code];
    EXPECT_EQ(cComplexXMLShader::TypeNameDialect(code), names[code]);
  }
}

TEST(Vocabulary, TypeNamesOutsideTheTableAreNone) {
  // "sampler" has a name but is never read from a file.
  EXPECT_EQ(cComplexXMLShader::ParseTypeName("sampler"), 22);
  EXPECT_EQ(cComplexXMLShader::TypeNameDialect(8), "sampler");
  for (const char* text : {"", "Vec4", "vec4 ", "vec", "mat4x4", "float3", "sampler2d"}) {
    EXPECT_EQ(cComplexXMLShader::ParseTypeName(text), 22) << '"' << text << '"';
  }
  // "Ufc2" has the hash of "vec2"; the text itself decides.
  EXPECT_EQ(cComplexXMLShader::ParseTypeName("Ufc2"), 22);
  EXPECT_EQ(cComplexXMLShader::TypeNameDialect(22), "");
  EXPECT_EQ(cComplexXMLShader::TypeNameDialect(40), "");
  EXPECT_EQ(cComplexXMLShader::TypeNameDialect(-1), "");
}

TEST(Vocabulary, PrecisionWords) {
  EXPECT_EQ(cComplexXMLShader::ParsePrecision("low"), 0);
  EXPECT_EQ(cComplexXMLShader::ParsePrecision("medium"), 1);
  EXPECT_EQ(cComplexXMLShader::ParsePrecision("high"), 2);
  for (const char* text : {"", "mediump", "lowp", "High", " low"}) {
    EXPECT_EQ(cComplexXMLShader::ParsePrecision(text), 3) << '"' << text << '"';
  }
}

TEST(Vocabulary, ExtraAttributeTypesComeFromTheSizeFields) {
  for (int32_t slot = 0; slot < 4; ++slot) EXPECT_EQ(cComplexXMLShader::ExtraAttributeTypeName(0x7E, slot), "vec2");
  // Bits 18 and 19: slot 1 has the one-component code.
  EXPECT_EQ(cComplexXMLShader::ExtraAttributeTypeName(0xC0000, 0), "vec2");
  EXPECT_EQ(cComplexXMLShader::ExtraAttributeTypeName(0xC0000, 1), "float");
  // The mesh layout: slots 0 and 1 two components, slot 2 three.
  EXPECT_EQ(cComplexXMLShader::ExtraAttributeTypeName(0x10004E, 1), "vec2");
  EXPECT_EQ(cComplexXMLShader::ExtraAttributeTypeName(0x10004E, 2), "vec3");
  EXPECT_EQ(cComplexXMLShader::ExtraAttributeTypeName(0x800000, 3), "vec4");
  EXPECT_EQ(cComplexXMLShader::ExtraAttributeTypeName(-1, 40), "vec2");
}

}  // namespace
