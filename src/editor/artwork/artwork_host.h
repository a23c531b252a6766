// The play screen's artwork editor: one per table play screen, from
// "init_artwork" to "destroy_artwork". It owns the editor, keeps the
// editor's view and input state and makes and frees its GPU resources.
//
// The play screen knows it as an ArtworkEditorHolder, whose calls map onto
// the host's steps: LoadTableArtwork is setTable (with the table), ResetState
// is Rebuild, ResetView is Save (the screen calls it where the editor saves),
// ApplyView is the host's view reset, OpenPanels is ResetPanels,
// RefreshCoinLabels is RefreshPanels, CleanPendingLayers re-renders the
// rainbow textures, SetupEditCamera applies the editor camera and
// HandleMessage is OnMessage. The holder's active flag is the host's shown
// flag.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "math/vector.h"
#include "play/play_links.h"

namespace zqv {

class cEditor2;
class cRivovidTable;

// What the editor's frame keeps from one frame to the next; the host keeps
// it beside the editor it steps.
struct sArtworkUpdateState {
  VECTOR3 pressPoint{0, 0, 0};  // the playfield point of the last press
  int32_t selectPressed = 0;
  float lastPress[2] = {0, 0};  // screen fractions of the last press of pointer 0
  int32_t pointerCaptured = 0;  // a control holds pointer 0 until its release
  float dragReference[2] = {0, 0};
  int32_t cursorStarted = 0;  // the gamepad cursor starts at (0, plane height, 0)
  VECTOR3 cursor{0, 0, 0};
  VECTOR3 previousCursor{0, 0, 0};
  float stickSum[2] = {0, 0};
  float previousStickSum[2] = {0, 0};
  int32_t helpSeenGamepad = -1;  // gamepadActive when the help was last refreshed
};

class cArtworkEditorHost : public ArtworkEditorHolder {
 public:
  cArtworkEditorHost();
  ~cArtworkEditorHost() override;

  // The editor, its shaders, render targets and meshes made; shown.
  void Init();

  // ---- the play screen's calls ------------------------------------------
  void Release() override;
  void HandleMessage(const char* text) override { OnMessage(text); }
  void ResetView() override { Save(); }
  void ApplyView() override;
  void ResetState() override { Rebuild(); }
  void OpenPanels() override { ResetPanels(); }
  void Update(float seconds) override;
  void LoadTableArtwork(const std::string& tableId, cRivovidTable* table) override;
  void SetupEditCamera() override;
  void RefreshCoinLabels() override { RefreshPanels(); }
  void CleanPendingLayers() override;
  // The screen's render step: the visibility mask of the 3D view.
  void Render(int32_t flag) override;
  // The table's two hooks: every group drawn live, then the outlines.
  void DrawLayers() override;
  void DrawCover() override;
  // Hidden: the table's camera as it was before the editor took it.
  void Close() override;

  // ---- the host's steps ---------------------------------------------------
  void OnMessage(const char* text);
  void Rebuild();
  void ResetPanels();
  void RefreshPanels();
  // The whole coins of "editorCoinValue" in both coin labels (every frame,
  // so coins the results add show at once).
  void updateCoinLabels();
  // The frame's gamepads, store actions and VR controller into the input
  // words below; the help labels of the device in use and the toggle.
  void gatherInput();
  void readActionSet();
  void refreshHelp();
  // The editor's right axis and negated up axis, flat (the gamepad's).
  void cameraGroundAxes(VECTOR3& right, VECTOR3& forward) const { GetPlaneAxes(right, forward); }
  // The orbit (3D) or top (2D) camera moved by mouse, keys, wheel and sticks.
  void updateCamera(float seconds);
  // Pointer 0 as press, hold and release; false for a release a control
  // had captured (or that ends a panel placement: `placementRelease`).
  struct sPointerEvents {
    int32_t pressed = 0;
    int32_t held = 0;
    int32_t released = 0;
    int32_t placementRelease = 0;
    float position[2] = {0, 0};  // screen fractions
  };
  sPointerEvents readPointer();
  // What the events do in the edit modes, then the transforms.
  void updateEditModes(const sPointerEvents& events, float seconds);
  void releasePointer(const sPointerEvents& events);
  void pressPointer(const sPointerEvents& events);
  void startPanelPlacement();
  // The id under the screen position in the pick target; 0 for nothing.
  int32_t pickIndex(float x, float y);
  void pickAt(float x, float y, bool toggle);
  // The selection's positions and rotations kept for a drag.
  void snapshotSelection();
  void rotateSelection(float radians);
  void scaleSelection(float amount);
  void transformByVR();
  void transformByGamepad(float seconds);
  void dragPointer(const sPointerEvents& events);
  void UpdateCameraButton();
  // The editor's right axis and negated up axis, flat.
  void GetPlaneAxes(VECTOR3& right, VECTOR3& down) const;
  void SaveSlot();
  void Save();
  void LoadSlot();
  // "%s_%d" of the edit mode and the chosen item; its price; 1 when owned.
  std::string GetItemName() const;
  int32_t GetItemPrice() const;
  int32_t IsItemOwned() const;
  // The chosen item bought when it is not owned and the balance (its whole
  // coins) covers it; false when nothing changed.
  bool BuyChosenItem();

  cEditor2* editor() const { return m_editor.get(); }

  int32_t pressConsumed = 0;
  float cameraTarget[3] = {-1.0f, 175.0f, -122.0f};
  float cameraAngles[2] = {145.0f, -0.5f};
  int32_t loadPending = 1;
  float placeHeight = 108.9f;
  int32_t view2d = 0;
  int32_t viewChanged = 0;
  float pointer[2] = {0.0f, 0.0f};
  // Set by a controller's confirm, cleared by a held pointer: a grid choice
  // made meanwhile closes the selection menu.
  int32_t controllerChoice = 0;
  // The confirm went down; cleared by the one acting on it.
  int32_t controllerConfirm = 0;
  int32_t hoveredIndex = -1;
  int32_t chosenItem = 0;

  // The frame's gathered input.
  int32_t selectionMarker = 0;
  float turnInput[2] = {0, 0};
  float moveInput[2] = {0, 0};  // sideways, forward
  float stick[2] = {0, 0};
  float leftStick[2] = {0, 0};
  int32_t buttonFlags = 0;  // 2: the modifier is held
  int32_t triggerHeld = 0;
  int32_t zoomButtons = 0;
  int32_t direction = 0;
  int32_t previousDirection = 0;
  int32_t directionEdges = 0;
  int32_t gamepadActive = 0;
  int32_t lastGamepadActive = -1;
  int32_t vrActive = 0;
  VECTOR3 vrPoint{0, 0, 0};
  int32_t helpVisible = 0;
  // What this frame leaves for the next (press point, drag reference,
  // gamepad cursor, capture).
  sArtworkUpdateState updateState;

 private:
  void OnDialogControl(const std::string& control);
  void OnPanelMessage(std::string message);
  // OnPanelMessage's steps, by the messages each takes (true when it took
  // it): edit modes, tools, polygon edits.
  bool OnModeMessage(const std::string& message);
  bool OnToolMessage(const std::string& message);
  void OnPolyEditMessage(const std::string& message);
  void ChooseGridItem(const std::string& control);
  // The controller's confirm went down (gamepad, store action or VR trigger).
  void ConfirmByController();
  void SwitchSlot(const char* letter);
  void PlaceChosenItem();
  // The editor camera replaces the table's only while shown: the table's
  // is kept when the editor first takes it and put back when it is closed
  // (its mode left behind, the table's own camera step would stop).
  void TakeCamera();
  void GiveCameraBack();

  struct sTableView;
  std::unique_ptr<sTableView> m_tableView;
  std::unique_ptr<cEditor2> m_editor;
  // The panel type the last editor showed, handed to the next one.
  int32_t m_lastPanelType = -1;
};

// Registers the host with the play screen's factory.
void RegisterArtworkEditor();

}  // namespace zqv
