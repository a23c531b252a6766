#include "minigame/files/collision_shape.h"

#include <cstdio>
#include <rapidxml/rapidxml.hpp>
#include <vector>

#include "minigame/files/xml_text.h"

namespace zqv {

namespace {

float attributeFloat(const rapidxml::xml_node<char>* node, const char* name, float fallback) {
  const rapidxml::xml_attribute<char>* attribute = node->first_attribute(name);
  float value = 0;
  if (attribute == nullptr || std::sscanf(attribute->value(), "%f", &value) != 1) return fallback;
  return value;
}

}  // namespace

bool readCollisionShape(const std::string& text, const std::string& name, CollisionShape& out) {
  const XmlText xml(text, name + "_coll.xml");
  const rapidxml::xml_document<char>* document = xml.document();
  if (document == nullptr) return false;
  out.name = name;
  const rapidxml::xml_node<char>* body = document->first_node("body");
  if (body == nullptr && document->first_node() != nullptr) body = document->first_node()->first_node("body");
  if (body == nullptr) return true;
  const float size = attributeFloat(body, "size", 1.0f);
  const float dX = attributeFloat(body, "dX", 0.0f);
  const float dY = attributeFloat(body, "dY", 0.0f);
  std::vector<VECTOR2>& points = out.polygons.emplace_back();
  for (const rapidxml::xml_node<char>* child = body->first_node(); child != nullptr; child = child->next_sibling()) {
    if (child->type() != rapidxml::node_element) continue;
    points.push_back(VECTOR2{attributeFloat(child, "x", 0.0f), attributeFloat(child, "y", 0.0f)});
  }
  for (VECTOR2& p : points) p = VECTOR2{p.x * size + dX, p.y * size + dY};
  return true;
}

}  // namespace zqv
