// A control's event scripts: the script run for each event name and the
// scripts the control owns (also those a newer script replaced). A control
// made from a template shares the prototype's scripts until its own replace
// them.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zqv {

class cDialogBase;
class cDialogScript;

class cDialogEventScripts {
 public:
  cDialogEventScripts();
  ~cDialogEventScripts();

  // Queues the event of the control for the frame's event pass.
  static void QueueEvent(cDialogBase* control, const std::string& event);
  // Runs the control's script of that name at once, with "thisDialog" set.
  void RunEvent(const cDialogBase& control, const std::string& event) const;
  cDialogScript* FindEvent(const std::string& event) const;
  // The control owns the script from now on, also after a replacement.
  void AddEvent(const std::string& event, cDialogScript* script);
  const std::map<std::string, cDialogScript*>& GetEventMap() const { return events; }
  // References to the prototype's scripts, which it keeps owning.
  void ShareEvents(const cDialogEventScripts& prototype);
  size_t OwnedScriptCount() const { return ownedScripts.size(); }
  // Takes the owned scripts out of the global table and deletes them.
  void Clear();

 private:
  std::map<std::string, cDialogScript*> events;
  std::vector<std::unique_ptr<cDialogScript>> ownedScripts;
};

}  // namespace zqv
