// The one base class of every user-interface control. A screen is a tree of
// controls below a root; the base holds the tree, the name, the rectangle
// and the settings the layout works from, colour and alpha, visibility and
// enabling, the key-navigation highlight, sound settings, the event scripts
// and the hooks through which a control reports to the screens. Widgets add
// their drawing and behaviour through the virtual operations.
//
// Members are public, as plain data the widgets, effects and loader share;
// the setters are the way to change anything the layout depends on, since
// they mark the tree dirty.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ui/dialog_geometry.h"
#include "ui/dialog_owned_text.h"
#include "ui/internal/anchors.h"
#include "ui/internal/click_sound.h"
#include "ui/internal/clip_area.h"
#include "ui/internal/color.h"
#include "ui/internal/draw_settings.h"
#include "ui/internal/effect_counts.h"
#include "ui/internal/event_scripts.h"
#include "ui/internal/naming.h"
#include "ui/internal/pixel_size.h"
#include "ui/internal/pointer_press.h"
#include "ui/internal/root_set.h"
#include "ui/internal/scale.h"
#include "ui/internal/select_key.h"
#include "ui/internal/target_tag.h"
#include "ui/internal/visibility.h"
#include "ui/internal/widget_values.h"

namespace zqv {

class cDialogScript;
class cRenderTarget;

// Type ids of the control classes; every test of a control's kind uses them.
enum DIALOG_TYPE : int32_t {
  DIALOG_TYPE_DIALOG = 0,  // "dialog", "window", "menu"
  DIALOG_TYPE_TEXT = 1,    // "label", "labelscroller"
  DIALOG_TYPE_CHECKBOX = 2,
  DIALOG_TYPE_SLIDER = 3,
  DIALOG_TYPE_BUTTON = 4,
  DIALOG_TYPE_RADIOPANEL = 5,
  DIALOG_TYPE_IMAGE = 6,
  DIALOG_TYPE_ROLLER = 7,
  DIALOG_TYPE_SELECTER = 8,
  DIALOG_TYPE_HITBOX = 9,
  DIALOG_TYPE_CONTAINER = 10,
  DIALOG_TYPE_PAGER = 11,
  DIALOG_TYPE_HIGHSCORE = 12,
  DIALOG_TYPE_PROGRESSBAR = 13,
  DIALOG_TYPE_SCROLLER = 14,
  DIALOG_TYPE_GRID = 15,
  DIALOG_TYPE_SCROLLBAR = 16,
  DIALOG_TYPE_JOYSTICK = 17,
  DIALOG_TYPE_BORDER = 18,
  DIALOG_TYPE_SLIDERBUTTON = 19,
  DIALOG_TYPE_PARTICLE = 20,
  DIALOG_TYPE_TEXTBOX = 21,
  DIALOG_TYPE_DYNBUTTON = 22,
  DIALOG_TYPE_COUNT = 23,
};

// Layout state bits of `flags`.
enum DIALOG_FLAG : uint32_t {
  DIALOG_FLAG_LAYOUT = 0x2,  // this control or one below it must be laid out
  DIALOG_FLAG_RECT = 0x4,    // this control's own rectangle must be recomputed
};

// Value kinds of SetProperty and what the value pointer then points to.
enum DIALOG_PROPERTY_KIND : int32_t {
  DIALOG_PROPERTY_NONE = 0,    // action names "down", "press", "up"
  DIALOG_PROPERTY_VECTOR = 2,  // four floats (const float*)
  DIALOG_PROPERTY_NUMBER = 4,  // one float (const float*)
  DIALOG_PROPERTY_TEXT = 6,    // a zero-terminated text (const char*)
};

class cDialogBase;
using DialogMessageHook = std::function<void(cDialogBase* control, int32_t kind)>;
using DialogFlushHook = std::function<void()>;

class cDialogBase {
 public:
  cDialogBase();
  // A null name gives a decimal name unique among live controls.
  explicit cDialogBase(const char* name);
  cDialogBase(int32_t ignored, const char* name);
  explicit cDialogBase(int32_t ignored);
  cDialogBase(const cDialogBase&) = delete;
  cDialogBase& operator=(const cDialogBase&) = delete;

  // --- virtual operations, in slot order ---
  // Deletes the children (erasing their registry entries), the scripts and
  // the templates; leaves the top-level list.
  virtual ~cDialogBase();
  virtual sDialogRect GetBaseDimension();
  // The control's extent grown by its visible children; with clip, clipped.
  virtual sDialogRect GetRect(bool clip);
  // Widgets place their inner controls here; called before and after the
  // children are laid out.
  virtual void UpdateLayout();
  virtual sDialogColor GetColor();
  virtual bool IsDisabled();
  // 1-based id of a pointer held down (pressed this frame) over the hit
  // rectangle, 0 when none.
  virtual int32_t GetPointerDown();
  virtual int32_t GetPointerPressed();
  // True when the control has something to load.
  virtual bool LoadResources();
  // The per-frame input and drawing step of a widget.
  virtual int32_t Update(float frameTime);
  // Passes the event to the parent with this control as the child.
  virtual void OnChildEvent(cDialogBase* child, const std::string& event, int32_t value);
  virtual void OnPropertyChanged(cDialogBase* source, const char* property, const char* value);
  // Sets a property by name for the expression engine; true when handled.
  virtual bool SetProperty(const std::string& property, const void* value, int32_t kind);

  // Sets every default again (used by the constructors).
  void Reset();

  // --- tree ---
  // The child keeps its order of addition among equal layers. With
  // addToRegistry the child's name enters the name registry, replacing an
  // older entry with a FATAL line.
  void AddChild(cDialogBase* child, bool addToRegistry);
  // Takes the child out of the tree and the registry; does not delete it.
  void RemoveChild(cDialogBase* child);
  cDialogBase* FindChild(const char* name);
  cDialogBase* GetChild(int32_t index);
  cDialogBase* GetFirstChild();
  cDialogBase* GetLastChild();
  int32_t GetChildCount() const { return static_cast<int32_t>(children.size()); }
  const std::vector<cDialogBase*>& GetChildren() const { return children; }
  cDialogBase* GetParent() const { return parent; }
  void SetLayer(int32_t value);
  int32_t GetLayer() const { return layer; }
  void SortChildren();
  void VisitTree();

  // --- names and lookup ---
  void SetName(const char* text) { cDialogName::SetName(*this, text); }
  const char* GetName() const { return naming.Get(); }
  void SetSearchable(bool value) { naming.SetSearchable(value); }
  // Depth-first search of this subtree; a subtree that is not searchable is
  // skipped whole.
  cDialogBase* FindByName(const char* text) { return cDialogName::FindByName(*this, text); }
  // Slot 8, the pixel size from "textureDimension", then the children.
  void ReloadResources();

  // --- properties ---
  void SetType(int32_t value) { type = value; }
  int32_t GetType() const { return type; }
  void SetScale(float value) { cDialogScale::SetScale(*this, value); }
  float GetScale() const { return scaling.GetScale(); }
  float GetWorldScale() const { return cDialogScale::GetWorldScale(*this); }
  void SetScaleFactor(float value) { cDialogScale::SetScaleFactor(*this, value); }
  float GetWorldScaleFactor() const { return cDialogScale::GetWorldScaleFactor(*this); }
  void SetColor(const sDialogColor& value) { ownColor.SetColor(value); }
  void SetColorText(const std::string& text) { ownColor.SetColorText(text); }
  // The colour multiplied down the tree, still on the 0..255 scale.
  sDialogColor GetWorldColor() { return cDialogColor::GetWorldColor(*this); }
  float GetWorldAlpha() { return GetWorldColor().a; }
  void SetAlpha(float value) { ownColor.SetAlpha(value); }
  float GetAlpha() const { return ownColor.GetAlpha(); }
  void SetShaderName(const std::string& value) { drawSettings.SetShaderName(value); }
  // The nearest non-empty shader name up the tree (the root's, even empty).
  const std::string& GetShaderName() const { return cDialogDrawSettings::GetShaderName(*this); }
  const std::string& GetOwnShaderName() const { return drawSettings.GetOwnShaderName(); }
  void SetAlign(uint32_t value);
  uint32_t GetAlign() const { return align; }
  void SetEnable(bool value) { cDialogVisibility::SetEnable(*this, value); }
  bool IsEnabledInTree(bool ignoreLock) const { return cDialogVisibility::IsEnabledInTree(*this, ignoreLock); }
  bool IsEnabledHere(bool ignoreLock) const { return cDialogVisibility::IsEnabledHere(*this, ignoreLock); }
  void SetDisabled(bool value) { visibility.SetDisabled(value); }
  bool IsDisabledInTree() { return cDialogVisibility::IsDisabledInTree(*this); }
  void SetVisible(bool value, bool notify) { cDialogVisibility::SetVisible(*this, value, notify); }
  bool IsVisible() const { return visibility.IsVisible(); }
  bool IsVisibleInTree() const { return cDialogVisibility::IsVisibleInTree(*this); }
  void SetMultiTouch(bool value) { visibility.SetMultiTouch(value); }
  bool IsMultiTouchInTree() const { return cDialogVisibility::IsMultiTouchInTree(*this); }
  void SetFocusFlag(bool value) { pointerPress.SetFocus(value); }
  bool GetFocusFlag() const { return pointerPress.HasFocus(); }
  void SetSpriteLayer(int32_t value) { drawSettings.SetSpriteLayer(value); }
  int32_t GetSpriteLayer() const { return drawSettings.GetSpriteLayer(); }
  int32_t GetWorldSpriteLayer() const { return cDialogDrawSettings::GetWorldSpriteLayer(*this); }
  void SetDefaultFontName(const std::string& value) { drawSettings.SetDefaultFontName(value); }
  const std::string& GetDefaultFontName() const { return cDialogDrawSettings::GetDefaultFontName(*this); }
  void SetMargin(const sDialogRect& value) { clipArea.SetMargin(value); }
  const sDialogRect& GetMargin() const { return clipArea.GetMargin(); }
  // A null text leaves the target or tag as it was.
  void SetTarget(const char* text) { targetTag.SetTarget(text); }
  const char* GetTarget() const { return targetTag.GetTarget(); }
  void SetTag(const char* text) { targetTag.SetTag(text); }
  const char* GetTag() const { return targetTag.GetTag(); }
  void SetSeparated(bool value) { rootSet.SetSeparated(value); }
  bool IsSeparated() const { return rootSet.IsSeparated(); }
  void SetStretch(bool value) { drawSettings.SetStretch(value); }
  bool GetStretch() const { return drawSettings.GetStretch(); }
  void SetStretchType(int32_t value) { drawSettings.SetStretchType(value); }
  int32_t GetStretchType() const { return drawSettings.GetStretchType(); }
  void SetStretchAspectRatio(float value) { drawSettings.SetStretchAspectRatio(value); }
  float GetStretchAspectRatio() const { return drawSettings.GetStretchAspectRatio(); }
  void SetAttributesRead(bool value) { attributesRead = value; }
  bool AreAttributesRead() const { return attributesRead; }
  // Copies the text into this control and every descendant; null leaves
  // this control without a sound and the children unchanged.
  void SetSound(const char* text) { clickSound.SetSound(*this, text); }
  const char* GetSound() const { return clickSound.GetSound(); }
  void SetSoundChannel(int32_t value) { clickSound.SetSoundChannel(value); }
  void SetSoundWhen(int32_t value) { clickSound.SetSoundWhen(value); }
  // The first value up the tree that is not 1.
  int32_t GetSoundWhen() const { return cDialogClickSound::GetSoundWhen(*this); }
  void SetSoundEnable(bool value) { cDialogClickSound::SetSoundEnable(*this, value); }
  bool IsSoundEnabled() const { return clickSound.IsSoundEnabled(); }
  // Plays the sound (not gated by the switch); nothing without a sound manager.
  void PlayClickSound() { clickSound.PlayClickSound(); }
  void SetHitboxScale(float value) { pointerPress.SetHitboxScale(value); }
  float GetWorldHitboxScale() const { return cDialogPointerPress::GetWorldHitboxScale(*this); }
  // Radio panel: the selected index; slider: its value; else -1.
  float GetValue() { return cDialogWidgetValues::GetValue(*this); }
  // Slider: minimum and maximum; else 0, 0.
  sDialogPoint GetValueRange() { return cDialogWidgetValues::GetValueRange(*this); }
  // Text controls only: the literal text from UTF-8, the text id cleared.
  void SetTextUtf8(const std::string& text) { cDialogWidgetValues::SetTextUtf8(*this, text); }

  // --- events ---
  void QueueEvent(const std::string& event) { cDialogEventScripts::QueueEvent(this, event); }
  // Runs the control's script of that name at once, with "thisDialog" set.
  void RunEvent(const std::string& event) { eventScripts.RunEvent(*this, event); }
  cDialogScript* FindEvent(const std::string& event) const { return eventScripts.FindEvent(event); }
  // The control owns the script from now on, also after a replacement.
  void AddEvent(const std::string& event, cDialogScript* script) { eventScripts.AddEvent(event, script); }
  const std::map<std::string, cDialogScript*>& GetEventMap() const { return eventScripts.GetEventMap(); }

  // --- key navigation highlight ---
  // Whether the control takes the key focus, with an image (or border)
  // highlight; the highlight control itself comes with the key focus.
  void SetSelectKey(bool enabled, bool useImage) { selectKey.SetSelectKey(*this, enabled, useImage); }
  void SetSelectTexture(const std::string& picture) { selectKey.SetSelectTexture(picture); }
  void SetSelectShader(const std::string& shader) { selectKey.SetSelectShader(shader); }

  // --- frame update and pointer input ---
  // The frame update of the tree below this root: events, effects, layout,
  // input and drawing, navigation, messages.
  void UpdateFrame(float frameTime);
  // The same drawn at once into a render target.
  void RenderDialogToTarget(float frameTime, cRenderTarget* target);
  // Input and drawing of the visible subtree, depth first.
  void UpdateCore(float frameTime);
  // The clipped extent grown by the world hit box scale about its centre.
  sDialogRect GetHitRect() { return cDialogPointerPress::GetHitRect(*this); }
  // Press, hold and release of a clickable control with its events; 0 when
  // the control declines the pointer.
  int32_t HandlePointer() { return pointerPress.HandlePointer(*this); }
  // With the switch "menuDebug": the hit rectangle drawn over the control.
  void DrawPointerDebugQuad() { pointerPress.DrawPointerDebugQuad(*this); }
  // False where the control's picture is transparent (alpha 128 or less).
  bool IsOpaqueAt(const sDialogPoint& position);
  // Slot 10 of the parent with this control as the child.
  void ChildEvent(const std::string& event, int32_t value);

  // --- layout ---
  // Bit 2 here and on every ancestor.
  void InvalidateLayout();
  // Bits 2 and 4 here and on every descendant.
  void InvalidateTree();
  // Both bits here and below, bit 2 above.
  void MarkDirty();
  void SetDimension(float x0, float y0, float x1, float y1);
  void SetDimension(const sDialogRect& value) { SetDimension(value.left, value.top, value.right, value.bottom); }
  // A rectangle in screen units turned into the parent's terms; needs a parent.
  void SetOverrideDimension(float left, float top, float right, float bottom);
  void SetPosition(float x, float y);
  const sDialogRect& GetDimensionRect() const { return dimension; }
  const sDialogRect& GetBaseRect() const { return baseRect; }
  sDialogPoint GetPosition() const { return sDialogPoint{baseRect.left, baseRect.top}; }
  void SetAnchor(const std::string& anchorControl, float x, float y);
  void SetAnchorSize(const std::string& sizeControl, float x, float y);
  // Pixel size from a picture (atlas item or texture) or "screenSize".
  void SetTextureDimension(const char* picture, float factor);
  void SetDimensionFromImage(const std::string& picture, float scale) { SetTextureDimension(picture.c_str(), scale); }
  void SetPixelSize(float width, float height);
  void SetPixelDimension(float width, float height, float unitX, float unitY);
  sPixelDimension GetPixelSettings() const { return pixels.GetPixelSettings(); }
  const std::string& GetTextureDimensionName() const { return pixels.GetTextureDimensionName(); }
  // Units and sizes with a screen-sized (-1) value resolved.
  sPixelDimension GetPixelDimension() const;
  bool HasPixelSize() const { return pixels.HasPixelSize(); }
  cDialogBase* FindSizedAncestor() const;
  float GetRatioScale(const sDialogPoint& reference) const;
  void SetClipMode(int32_t value) { clipArea.SetClipMode(value); }
  int32_t GetClipMode() const { return clipArea.GetClipMode(); }
  void SetClip(const sDialogRect& value) { clipArea.SetClip(value); }
  const sDialogRect& GetOwnClip() const { return clipArea.GetOwnClip(); }
  sDialogRect GetClipRect() { return cDialogClipArea::GetClipRect(*this); }
  // Lays out this subtree when it is dirty; see the layout pass.
  void UpdateDimension(bool clearFlags);
  const cDialogAnchors& GetAnchors() const { return layoutAnchors; }

  // --- members, as the widgets, effects and loader share them ---
  cDialogSelectKey selectKey;        // key focus and highlight
  cDialogEffectCounts effectCounts;  // running effects; a lock: not enabled
  uint32_t flags = 0;                // DIALOG_FLAG bits
  uint32_t align = 0;
  std::vector<cDialogBase*> children;  // owned, sorted by layer
  cDialogScale scaling;                // own scale and font scale factor
  cDialogBase* parent = nullptr;
  sDialogRect baseRect;   // computed, screen units
  sDialogRect dimension;  // as given
  int32_t type = 0;
  cDialogClickSound clickSound;
  cDialogPointerPress pointerPress;
  cDialogEventScripts eventScripts;
  cDialogVisibility visibility;  // shown, enabled, disabled, multi-touch
  cDialogRootSet rootSet;        // on a root: its set's templates, the separation
  DialogMessageHook messageHook;
  DialogFlushHook flushHook;

 private:
  friend class cDialogAnchors;
  friend class cDialogClipArea;
  friend class cDialogDrawSettings;
  friend class cDialogEventScripts;
  friend class cDialogName;
  friend class cDialogVisibility;

  void Construct(const char* givenName, bool named);
  void QueueInit();
  // Slot 11 on every descendant, depth first, parents before children.
  void NotifyDescendants(cDialogBase* source, const char* property, const char* value);
  // SetDimension that leaves a root's base rectangle as it was.
  void SetDimensionKeepBase(float x0, float y0, float x1, float y1);
  bool DimensionDiffers(float x0, float y0, float x1, float y1) const;
  // The own rectangle from the dimension, the pixel size and the parent's.
  void ComputeBaseRect();

  cDialogName naming;  // the name and the search switch
  int32_t layer = 0;
  bool attributesRead = false;
  cDialogAnchors layoutAnchors;
  cDialogPixelSize pixels;
  cDialogClipArea clipArea;
  cDialogDrawSettings drawSettings;
  cDialogTargetTag targetTag;
  cDialogColor ownColor;
};

}  // namespace zqv
