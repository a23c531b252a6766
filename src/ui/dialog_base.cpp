#include "ui/dialog_base.h"

#include <algorithm>
#include <string>

#include "kernel/locks.h"
#include "ui/dialog_effects.h"
#include "ui/dialog_events.h"
#include "ui/dialog_registry.h"
#include "ui/dialog_script.h"
#include "ui/dialog_values.h"
#include "ui/input/dialog_navigation.h"
#include "ui/settings/dialog_settings.h"

namespace zqv {

namespace {

void SortByLayer(std::vector<cDialogBase*>& children) {
  std::stable_sort(children.begin(), children.end(),
                   [](const cDialogBase* a, const cDialogBase* b) { return a->GetLayer() < b->GetLayer(); });
}

}  // namespace

// --- construction and destruction -----------------------------------------

cDialogBase::cDialogBase() { Construct(nullptr, false); }
cDialogBase::cDialogBase(const char* givenName) { Construct(givenName, true); }
cDialogBase::cDialogBase(int32_t ignored, const char* givenName) {
  (void)ignored;
  Construct(givenName, true);
}
cDialogBase::cDialogBase(int32_t ignored) {
  (void)ignored;
  Construct(nullptr, false);
}

void cDialogBase::Construct(const char* givenName, bool named) {
  NoteDialogCreated(this);
  Reset();
  if (!named) return;
  if (givenName != nullptr) {
    naming.SetQuietly(givenName);
  } else {
    // The object's address is unique among live controls.
    naming.SetQuietly(std::to_string(reinterpret_cast<uintptr_t>(this)).c_str());
  }
}

void cDialogBase::Reset() {
  const sDialogFrameworkSettings& settings = GetDialogFrameworkSettings();
  selectKey = cDialogSelectKey{};
  effectCounts = cDialogEffectCounts{};
  flags = 0;
  layoutAnchors = cDialogAnchors{};
  clipArea = cDialogClipArea{};
  attributesRead = false;
  pixels = cDialogPixelSize{};
  pointerPress = cDialogPointerPress{};
  visibility = cDialogVisibility{};
  naming.SetSearchable(true);
  rootSet.SetSeparated(false);
  ownColor = cDialogColor{};
  drawSettings = cDialogDrawSettings{};
  layer = 0;
  targetTag = cDialogTargetTag{};
  clickSound = cDialogClickSound{};
  messageHook = &QueueControlMessage;
  flushHook = &FlushControlMessages;

  cDialogScale::Reset(*this);
  if (settings.newStyle) {
    SetDimension(0.5f, 0.5f, 1.0f, 1.0f);
  } else {
    SetDimension(0.0f, 0.0f, 1.0f, 1.0f);
  }
  SetAlign(settings.newStyle ? (DIALOG_ALIGN_HCENTER | DIALOG_ALIGN_VCENTER) : (DIALOG_ALIGN_LEFT | DIALOG_ALIGN_TOP));
  SetSound("click");
  SetSoundEnable(true);
}

cDialogBase::~cDialogBase() {
  NoteDialogDestroyed(this);
  ForgetQueuedDialogEvents(this);
  DialogEffects().Remove(this, "all");
  ForgetNavigationControl(this);
  std::vector<cDialogBase*>& roots = TopLevelDialogs();
  auto listed = std::find(roots.begin(), roots.end(), this);
  if (listed != roots.end()) roots.erase(listed);

  for (cDialogBase* child : children) {
    EraseDialogName(child->GetName(), child);
    delete child;
  }
  children.clear();
  selectKey.SetHighlight(nullptr);

  eventScripts.Clear();
  rootSet.ClearTemplates();
}

// --- virtual defaults ------------------------------------------------------

sDialogRect cDialogBase::GetBaseDimension() { return baseRect; }

void cDialogBase::UpdateLayout() {}

sDialogColor cDialogBase::GetColor() { return ownColor.GetColor(); }

bool cDialogBase::IsDisabled() { return visibility.IsDisabled(); }

bool cDialogBase::LoadResources() { return false; }

int32_t cDialogBase::Update(float frameTime) {
  (void)frameTime;
  return 0;
}

void cDialogBase::OnChildEvent(cDialogBase* child, const std::string& event, int32_t value) {
  (void)child;
  if (parent != nullptr) parent->OnChildEvent(this, event, value);
}

void cDialogBase::OnPropertyChanged(cDialogBase* source, const char* property, const char* value) {
  (void)source;
  (void)property;
  (void)value;
}

bool cDialogBase::SetProperty(const std::string& property, const void* value, int32_t kind) {
  (void)property;
  (void)value;
  (void)kind;
  return false;
}

// --- tree ------------------------------------------------------------------

void cDialogBase::AddChild(cDialogBase* child, bool addToRegistry) {
  if (child == nullptr) return;
  child->parent = this;
  cXScopedLock guard(GetDialogLock());
  children.push_back(child);
  SortByLayer(children);
  if (addToRegistry) RegisterDialogName(child->GetName(), child, true);
}

void cDialogBase::RemoveChild(cDialogBase* child) {
  if (child == nullptr) return;
  cXScopedLock guard(GetDialogLock());
  auto found = std::find(children.begin(), children.end(), child);
  if (found == children.end()) return;
  children.erase(found);
  EraseDialogName(child->GetName(), child);
  // A removed child must not reach a parent that may be deleted before it.
  child->parent = nullptr;
}

cDialogBase* cDialogBase::FindChild(const char* text) {
  if (text == nullptr) return nullptr;
  cXScopedLock guard(GetDialogLock());
  for (cDialogBase* child : children) {
    if (child->naming.Equals(text)) return child;
  }
  return nullptr;
}

cDialogBase* cDialogBase::GetChild(int32_t index) {
  if (index < 0 || index >= GetChildCount()) return nullptr;
  return children[static_cast<size_t>(index)];
}

cDialogBase* cDialogBase::GetFirstChild() { return children.empty() ? nullptr : children.front(); }

cDialogBase* cDialogBase::GetLastChild() { return children.empty() ? nullptr : children.back(); }

void cDialogBase::SetLayer(int32_t value) {
  if (value == layer) return;
  layer = value;
  if (parent != nullptr) parent->MarkDirty();
}

void cDialogBase::SortChildren() {
  cXScopedLock guard(GetDialogLock());
  SortByLayer(children);
  if (parent != nullptr) parent->MarkDirty();
}

void cDialogBase::QueueInit() { QueueEvent("init"); }

void cDialogBase::VisitTree() {
  QueueInit();
  for (size_t i = 0; i < children.size(); ++i) children[i]->VisitTree();
}

void cDialogBase::NotifyDescendants(cDialogBase* source, const char* property, const char* value) {
  for (size_t i = 0; i < children.size(); ++i) {
    children[i]->OnPropertyChanged(source, property, value);
    children[i]->NotifyDescendants(source, property, value);
  }
}

// --- resources -------------------------------------------------------------

void cDialogBase::ReloadResources() {
  LoadResources();
  if (!GetTextureDimensionName().empty()) {
    std::string picture = GetTextureDimensionName();
    SetTextureDimension(picture.c_str(), 1.0f);
  }
  for (size_t i = 0; i < children.size(); ++i) children[i]->ReloadResources();
}

// --- properties ------------------------------------------------------------

void cDialogBase::SetAlign(uint32_t value) {
  if (!GetDialogFrameworkSettings().newStyle) {
    for (size_t i = 0; i < children.size(); ++i) children[i]->SetAlign(value);
  }
  if (value == align) return;
  align = value;
  MarkDirty();
}

}  // namespace zqv
