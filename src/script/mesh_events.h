// The script's pending mesh events: records that wait for a condition on a
// mesh (a fade, a delay after a contact, a spinner's turn, a joint's swing)
// and then call a script event. The lists and their processing come later;
// the script already owns, advances and resets the holder.
#pragma once

namespace zqv {

class XMLEventBase;

class XMLEventMeshBase {
 public:
  explicit XMLEventMeshBase(XMLEventBase* script) : m_script(script) {}

  // Tests the lists once per frame.
  void process(float dt);
  // A new game: drops every pending record.
  void reset();

 private:
  XMLEventBase* m_script;
};

}  // namespace zqv
