// The process-wide lists of the control framework: the dialog lock, the name
// registry through which names resolve, the roots of the loaded dialog sets,
// and the lookups by name and by name and type.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace zqv {

class cDialogBase;
class cXCriticalSection;

// One recursive lock for the children lists, the registry and the queues.
cXCriticalSection& GetDialogLock();

// Name -> control for every child entered with AddChild(..., true). Roots
// are never entered.
std::unordered_map<std::string, cDialogBase*>& DialogRegistry();
// The roots in order of loading; changed and walked on the main thread only.
std::vector<cDialogBase*>& TopLevelDialogs();

// Enters the name for the control. With warnDuplicate a name that is already
// registered logs "FIX ME! [%s]"; the new control owns the entry either way.
void RegisterDialogName(const char* name, cDialogBase* control, bool warnDuplicate);
// Erases the entry only while it names this control: a newer control of the
// same name keeps its entry when the older one goes.
void EraseDialogName(const char* name, const cDialogBase* control);

// Every control from its construction to its destruction, so that a
// control that keeps a pointer it found by name can tell when that one is
// gone. Under the dialog lock: dialog sets may load on other threads.
void NoteDialogCreated(const cDialogBase* control);
void NoteDialogDestroyed(const cDialogBase* control);
bool IsLiveDialog(const cDialogBase* control);

// "name" or "registered|descendant"; empty parts are dropped, a third part
// is not followed. An unregistered first part logs "Search failed [%s]".
cDialogBase* FindDialog(const char* name);
inline cDialogBase* FindDialog(const std::string& name) { return FindDialog(name.c_str()); }

// FindDialog, then null unless the control has the type id.
cDialogBase* FindDialogOfType(const char* name, int32_t typeId);
cDialogBase* FindDialogWindow(const char* name);
cDialogBase* FindDialogText(const char* name);
cDialogBase* FindDialogCheckbox(const char* name);
cDialogBase* FindDialogSlider(const char* name);
cDialogBase* FindDialogButton(const char* name);
cDialogBase* FindDialogRadioPanel(const char* name);
cDialogBase* FindDialogImage(const char* name);
cDialogBase* FindDialogContainer(const char* name);
cDialogBase* FindDialogProgressBar(const char* name);
cDialogBase* FindDialogTextBox(const char* name);

// Reloads every control's resources and pixel size; the number of roots.
int32_t ReloadAllDialogResources();

// The shutdown: deletes every remaining root with its tree.
void DeleteTopLevelDialogs();

}  // namespace zqv
