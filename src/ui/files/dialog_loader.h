// The dialog loader: reads one dialog set file into a control tree. The
// "load" section's resources first (on the loading thread itself), then the
// templates, then the controls from the first "menu" element on, then the
// tasks the readers queued for when every control exists. A screen makes a
// loader, calls Load once and keeps the root.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kernel/locks.h"

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

namespace zqv {

class cDialog;
class cDialogBase;
class cThreadPool;
class iBaseEventEntry;

class cDialogLoader {
 public:
  cDialogLoader();
  // Deletes the templates and documents still held (none after a load).
  ~cDialogLoader();
  cDialogLoader(const cDialogLoader&) = delete;
  cDialogLoader& operator=(const cDialogLoader&) = delete;

  // Reads folder + set name + ".xml"; the root, owned by the caller and
  // listed as a top-level dialog, or null when the file cannot be read.
  cDialog* Load(const std::string& folder, const std::string& setName, iBaseEventEntry* screen);

  // --- the steps of a load ---
  cDialog* ReadRoot(const tinyxml2::XMLElement* element, iBaseEventEntry* screen);
  // Posts the resource jobs of a "load" section (the "menuDebug" texture
  // first); they run when the pool is waited for.
  void ReadLoadSection(const tinyxml2::XMLElement* element, cDialogBase* root, cThreadPool* pool);
  void ReadTemplate(const tinyxml2::XMLElement* element);
  // The first "saver" section: the settings store's declarations replace
  // the earlier ones; null keeps them.
  void ReadSaver(const tinyxml2::XMLElement* element);
  // The element and every following sibling, from position 0.
  void ReadMenus(const tinyxml2::XMLElement* first, cDialogBase* parent);
  void ReadSiblings(const tinyxml2::XMLElement* first, cDialogBase* parent, int32_t position);
  // One element by its tag; an unknown tag logs "INVALID ELEMENT: %s".
  void ReadElement(const tinyxml2::XMLElement* element, cDialogBase* parent, int32_t position);
  void ReadEvents(const tinyxml2::XMLElement* element, cDialogBase* control);
  // One event script; logged and skipped without a name or a text.
  void ReadEvent(const tinyxml2::XMLElement* element, cDialogBase* control);

  // The common attributes of every control element, in their order.
  void ReadCommonAttributes(const tinyxml2::XMLElement* element, cDialogBase* control, cDialogBase* parent);
  // ReadCommonAttributes' steps, in the order the attributes apply.
  void ReadTemplateAttributes(const tinyxml2::XMLElement* element, cDialogBase* control, bool hasTemplate);
  void ReadSelectAttributes(const tinyxml2::XMLElement* element, cDialogBase* control);
  void ReadPlacementAttributes(const tinyxml2::XMLElement* element, cDialogBase* control);
  void ReadVisibilityAttributes(const tinyxml2::XMLElement* element, cDialogBase* control, cDialogBase* parent,
                                bool hasTemplate);
  void ReadStateAttributes(const tinyxml2::XMLElement* element, cDialogBase* control, cDialogBase* parent);
  void ReadSoundAttributes(const tinyxml2::XMLElement* element, cDialogBase* control);
  // Copies a template's prototype into the control when both are of one
  // kind: the common settings, the kind's own and its inner controls, and
  // for plain dialogs and grids clones of the prototype's children named
  // prefix + name + postfix.
  void ApplyTemplate(cDialogBase* control, cDialogBase* source, const std::string& prefix, const std::string& postfix);
  void ApplyInnerTemplates(cDialogBase* control, cDialogBase* source, std::initializer_list<const char*> names,
                           const std::string& prefix, const std::string& postfix);
  // A dialog's or grid's children: each prototype child onto the control's
  // child of the same name, made when missing.
  void ApplyTemplateChildren(cDialogBase* control, cDialogBase* source, const std::string& prefix,
                             const std::string& postfix);

  // The document lives until the end of the load; its file name goes into
  // the log lines of the scripts read from it.
  void KeepDocument(tinyxml2::XMLDocument* document, const std::string& file = std::string());
  // The file name a kept document was read from ("?" when unknown).
  std::string DocumentFile(const tinyxml2::XMLDocument* document);
  // Deferred actions of the readers, run once every control of the file
  // exists.
  void AddPostLoadTask(std::function<void()> task);
  // Runs the tasks first in, first out, also those queued meanwhile.
  void RunPostLoadTasks();
  // Exactly "true".
  static bool IsTrue(const char* text);

  const std::string& GetFolder() const { return m_folder; }
  const std::string& GetSetName() const { return m_setName; }
  // The template of that name, in file order; null when none.
  cDialogBase* FindTemplate(const char* name) const;

 private:
  // Creates the control of the reader's class under the parent, or takes
  // the parent's child of the element's name again; null (logged) when that
  // child is of another class.
  template <class T>
  T* CreateControl(const tinyxml2::XMLElement* element, cDialogBase* parent, int32_t position);
  // Create or reuse, the reader's own attributes, then the element's
  // children under the control.
  template <class T, class F>
  void ReadControl(const tinyxml2::XMLElement* element, cDialogBase* parent, int32_t position, F ownAttributes);
  // The element readers: create or reuse the control, its own attributes,
  // then its children (each reader's own order).
  void ReadDialog(const tinyxml2::XMLElement* element, cDialogBase* parent, int32_t position);
  void ReadWindow(const tinyxml2::XMLElement* element, cDialogBase* parent, int32_t position);
  void ReadImage(const tinyxml2::XMLElement* element, cDialogBase* parent, int32_t position);
  void ReadLabel(const tinyxml2::XMLElement* element, cDialogBase* parent, int32_t position);
  void ReadLabelScroller(const tinyxml2::XMLElement* element, cDialogBase* parent, int32_t position);
  void ReadTextBox(const tinyxml2::XMLElement* element, cDialogBase* parent, int32_t position);
  void ReadButton(const tinyxml2::XMLElement* element, cDialogBase* parent, int32_t position);
  void ReadDynButton(const tinyxml2::XMLElement* element, cDialogBase* parent, int32_t position);
  void ReadCheckbox(const tinyxml2::XMLElement* element, cDialogBase* parent, int32_t position);
  void ReadRadioPanel(const tinyxml2::XMLElement* element, cDialogBase* parent, int32_t position);
  void ReadSelecter(const tinyxml2::XMLElement* element, cDialogBase* parent, int32_t position);
  void ReadProgressBar(const tinyxml2::XMLElement* element, cDialogBase* parent, int32_t position);
  void ReadSlider(const tinyxml2::XMLElement* element, cDialogBase* parent, int32_t position);
  void ReadSliderButton(const tinyxml2::XMLElement* element, cDialogBase* parent, int32_t position);
  void ReadGrid(const tinyxml2::XMLElement* element, cDialogBase* parent, int32_t position);
  void ReadPager(const tinyxml2::XMLElement* element, cDialogBase* parent, int32_t position);
  void ReadContainer(const tinyxml2::XMLElement* element, cDialogBase* parent, int32_t position);
  void ReadRoller(const tinyxml2::XMLElement* element, cDialogBase* parent, int32_t position);
  void ReadRollerItems(const tinyxml2::XMLElement* element, cDialogBase* roller);
  void ReadScroller(const tinyxml2::XMLElement* element, cDialogBase* parent, int32_t position);
  void ReadScrollbar(const tinyxml2::XMLElement* element, cDialogBase* parent, int32_t position);
  void ReadHighscore(const tinyxml2::XMLElement* element, cDialogBase* parent, int32_t position);
  void ReadHitBox(const tinyxml2::XMLElement* element, cDialogBase* parent, int32_t position);
  void ReadJoystick(const tinyxml2::XMLElement* element, cDialogBase* parent, int32_t position);
  void ReadParticle(const tinyxml2::XMLElement* element, cDialogBase* parent, int32_t position);
  void ReadBorder(const tinyxml2::XMLElement* element, cDialogBase* parent, int32_t position);
  void ReadExternal(const tinyxml2::XMLElement* element, cDialogBase* parent, int32_t position);

  cXCriticalSection m_lock;  // guards the tasks and the documents
  std::deque<std::function<void()>> m_postLoadTasks;
  std::deque<std::unique_ptr<tinyxml2::XMLDocument>> m_documents;
  std::map<const tinyxml2::XMLDocument*, std::string> m_documentFiles;
  std::string m_folder;
  std::string m_setName;
  std::vector<std::unique_ptr<cDialogBase>> m_templates;
};

// Takes the first top-level root with the same tag as the given root off
// the list (not deleted).
void RemoveTopLevelDialogByTag(cDialogBase* root);

// Whether a roller item format holds exactly one integer conversion (flags
// and a width allowed) and otherwise only text and "%%".
bool IsSingleIntegerFormat(const char* format);
// The entry text of one "for" item: the value through the format when it
// passes the check above, else through "%d" (logged); at most 31 characters.
std::string FormatRollerEntry(const char* format, int32_t value);

// Whether a "platform" text ("pc|switch", ...) names the running device:
// words split at "|", empty ones dropped, compared exactly.
bool PlatformWordsMatch(const char* words, int32_t deviceId);

}  // namespace zqv
