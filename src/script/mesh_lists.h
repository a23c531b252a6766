// The mesh command's pending moves and watched animations, each with an
// optional callback event. Their records and steps come with the mesh
// command; the script already owns, advances and clears them.
#pragma once

namespace zqv {

class XMLEventBase;

class XMLEventMeshMoveList {
 public:
  explicit XMLEventMeshMoveList(XMLEventBase* script) : m_script(script) {}

  void update(float dt);
  void clear();

 private:
  XMLEventBase* m_script;
};

class XMLEventMeshAnimList {
 public:
  explicit XMLEventMeshAnimList(XMLEventBase* script) : m_script(script) {}

  void update(float dt);

 private:
  XMLEventBase* m_script;
};

}  // namespace zqv
