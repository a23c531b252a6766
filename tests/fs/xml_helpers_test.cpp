#include "fs/xml_helpers.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <memory>
#include <string>

#include "fs/file_man.h"
#include "fs/fs_test_support.h"
#include "fs/mem_file.h"
#include "fs/scramble.h"
#include "kernel/kernel.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"

using namespace zqv;

namespace xml_helpers_test {

class XmlHelpersTest : public testing::Test {
 protected:
  ~XmlHelpersTest() override { cFileMan_MemData::UnregisterAll(); }

  // An element <e .../> with the given attribute text, parsed and kept.
  const tinyxml2::XMLElement* Element(const std::string& attributes) {
    m_document = std::make_unique<tinyxml2::XMLDocument>();
    EXPECT_EQ(m_document->Parse(("<e " + attributes + "/>").c_str()), tinyxml2::XML_SUCCESS);
    return m_document->RootElement();
  }

  fstest::TempHome home;

 private:
  std::unique_ptr<tinyxml2::XMLDocument> m_document;
};

TEST_F(XmlHelpersTest, LoadsPlainAndScrambledFiles) {
  cFileMan_MemData::RegisterCopy("plain.xml", std::string("<root a=\"1\">  two  spaces <b/></root>"));
  std::unique_ptr<tinyxml2::XMLDocument> plain(loadXMLDoc("plain", ".xml", false));
  ASSERT_NE(plain, nullptr);
  EXPECT_STREQ(plain->RootElement()->Attribute("a"), "1");
  // Whitespace inside text is kept.
  EXPECT_STREQ(plain->RootElement()->GetText(), "  two  spaces ");

  std::string text = "<saved value=\"2\"/>";
  ScrambleContent(text.data(), 0, static_cast<uint32_t>(text.size()));
  fstest::WriteDiskFile(home.Save("save.xml"), text);
  std::string read;
  std::unique_ptr<tinyxml2::XMLDocument> scrambled(openXMLDoc("@save.xml", nullptr, true, read));
  ASSERT_NE(scrambled, nullptr);
  EXPECT_EQ(read, "<saved value=\"2\"/>");
}

TEST_F(XmlHelpersTest, EmptyMissingAndBrokenFilesGiveNoDocument) {
  cFileMan_MemData::RegisterCopy("empty.xml", std::string());
  cFileMan_MemData::RegisterCopy("broken.xml", std::string("<root><unclosed></root>"));
  fstest::OutputCapture output;
  EXPECT_EQ(loadXMLDoc("empty.xml", nullptr, false), nullptr);
  EXPECT_EQ(loadXMLDoc("missing.xml", nullptr, false), nullptr);
  EXPECT_EQ(output.Take().find("openXMLDoc"), std::string::npos) << output.Take();
  fstest::OutputCapture broken;
  EXPECT_EQ(loadXMLDoc("broken", ".xml", false), nullptr);
  EXPECT_NE(broken.Take().find("[  ERROR][          openXMLDoc]broken.xml"), std::string::npos) << broken.Take();
}

TEST_F(XmlHelpersTest, RewriteWritesThePrintedDocumentBack) {
  std::string text = "<root><a   x='1'/></root>";
  ScrambleContent(text.data(), 0, static_cast<uint32_t>(text.size()));
  fstest::WriteDiskFile(home.Save("settings.xml"), text);
  RewriteXMLFile("@settings", ".xml", true);
  std::string written = fstest::ReadDiskFile(home.Save("settings.xml"));
  ScrambleContent(written.data(), 0, static_cast<uint32_t>(written.size()));
  EXPECT_EQ(written, "<root>\n    <a x=\"1\"/>\n</root>\n");
}

TEST_F(XmlHelpersTest, ReadsNumbersVectorsAndTexts) {
  const tinyxml2::XMLElement* e = Element("f='2.5' v3='1,2,3' v2='1,2' s='text' one='5' empty=''");
  EXPECT_FLOAT_EQ(XMLReadFloat(e, "f"), 2.5f);
  EXPECT_FLOAT_EQ(XMLReadFloat(e, "missing"), 0.0f);
  VECTOR4 v = XMLReadVector(e, "v3");
  EXPECT_EQ((std::vector<float>{v.x, v.y, v.z, v.w}), (std::vector<float>{1, 2, 3, 0}));
  v = XMLReadVector(e, "v2");
  EXPECT_EQ((std::vector<float>{v.x, v.y, v.z, v.w}), (std::vector<float>{1, 2, 0, 0}));
  EXPECT_EQ(XMLReadString(e, "s"), "text");
  EXPECT_EQ(XMLReadString(e, "missing"), "");

  fstest::OutputCapture output;
  v = XMLReadVector(e, "one");  // a single number is not a vector
  EXPECT_EQ((std::vector<float>{v.x, v.y, v.z, v.w}), (std::vector<float>{0, 0, 0, 0}));
  EXPECT_FLOAT_EQ(XMLReadFloat(e, "empty"), 0.0f);
  const std::string& log = output.Take();
  EXPECT_NE(log.find("[  FATAL][           Attribute]not vector one\n"), std::string::npos) << log;
  EXPECT_NE(log.find("[  FATAL][           Attribute]not float \n"), std::string::npos) << log;
}

TEST_F(XmlHelpersTest, ValuesExpandVariablesAndEvaluateExpressions) {
  cVariableTable variables;
  cVariableTable* kept = GetKernel()->m_variableTable;
  GetKernel()->m_variableTable = &variables;
  variables.Get("k")->SetInt(3);
  variables.Get("name")->SetString("ball");
  variables.Get("half")->SetFloat(0.5f);
  const tinyxml2::XMLElement* e =
      Element("f='2*${k}+1' v='${half}, ${k}*2, 1+1' s='${name}_${k}' bad='${name}' raw='2*${k}+1'");
  EXPECT_FLOAT_EQ(XMLReadFloat(e, "f"), 7.0f);
  VECTOR4 v = XMLReadVector(e, "v");
  EXPECT_EQ((std::vector<float>{v.x, v.y, v.z, v.w}), (std::vector<float>{0.5f, 6, 2, 0}));
  EXPECT_EQ(XMLReadString(e, "s"), "ball_3");
  EXPECT_EQ(XMLReadString(e, "raw"), "2*3+1");  // texts are expanded, not evaluated
  fstest::OutputCapture output;
  EXPECT_FLOAT_EQ(XMLReadFloat(e, "bad"), 0.0f);
  EXPECT_NE(output.Take().find("[  FATAL][           Attribute]not float ${name}\n"), std::string::npos)
      << output.Take();
  GetKernel()->m_variableTable = kept;
}

TEST_F(XmlHelpersTest, WriterNestsWithPushAndPop) {
  cXMLWriter writer;
  writer.AddElement("a");
  EXPECT_NE(writer.Push(), nullptr);
  writer.AddElement("b");
  EXPECT_EQ(writer.Pop(), 0);
  writer.SetAttribute("on", "b");  // the current element is still b
  writer.AddElement("c");
  writer.AddText("t");
  EXPECT_EQ(writer.Pop(), -1);
  EXPECT_EQ(writer.GetParent(), writer.GetDocument()->RootElement());
  EXPECT_EQ(writer.ToString(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<root>\n    <a>\n        <b on=\"b\"/>\n    </a>\n    <c>t</c>\n</root>\n");
}

TEST_F(XmlHelpersTest, WriterCopiesNodesFromOtherDocuments) {
  tinyxml2::XMLDocument other;
  ASSERT_EQ(other.Parse("<x k='1'><y/></x>"), tinyxml2::XML_SUCCESS);
  cXMLWriter writer;
  writer.AddElement("first");
  writer.AddCopy(other.RootElement());
  writer.SetAttribute("still", "first");
  tinyxml2::XMLPrinter printer(nullptr, true);
  writer.Print(&printer);
  EXPECT_STREQ(printer.CStr(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><first still=\"first\"/><x k=\"1\"><y/></x></root>");
}

TEST_F(XmlHelpersTest, NumbersAreWrittenPlainOrWithFourDecimals) {
  cXMLWriter writer;
  tinyxml2::XMLElement* e = writer.AddElement("n");
  writer.SetAttributeFloat("f1", 0.1f);
  writer.SetAttributeFloat("f2", -2.0f);
  writer.SetAttributeFloat("f3", 1.5f);
  writer.SetAttributeDouble("d", 2.99996);
  writer.SetAttributeInt("i", -7);
  writer.SetAttributeUInt("u", 4000000000u);
  writer.SetAttributeInt64("l", -9000000000LL);
  writer.SetAttributeInt("i", 12);  // replaces
  XMLSetAttributeDouble(e, "x", 0.05);
  EXPECT_STREQ(e->Attribute("f1"), "0.1000");
  EXPECT_STREQ(e->Attribute("f2"), "-2.0000");
  EXPECT_STREQ(e->Attribute("f3"), "1.5000");
  EXPECT_STREQ(e->Attribute("d"), "3.0000");
  EXPECT_STREQ(e->Attribute("i"), "12");
  EXPECT_STREQ(e->Attribute("u"), "4000000000");
  EXPECT_STREQ(e->Attribute("l"), "-9000000000");
  EXPECT_STREQ(e->Attribute("x"), "0.0500");
}

}  // namespace xml_helpers_test
