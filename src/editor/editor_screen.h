// The table editor's screen ("editor"), made by the start-up only with the
// switch "editor": it creates the editor core, the overlay line batch and the
// lightmap baker, loads the editor's shaders, targets and menu, and drives
// the frame (camera, drawing) and the messages of the menu's controls and
// panel scripts. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "kernel/event_control.h"
#include "math/vector.h"

namespace zqv {

class cEditor;
class cLineBatch;
class cLightmapGen;
class cAtlasMapGen;
class cDialog;
struct sPolyEntry;

class c_Editor : public iBaseEventEntry {
 public:
  // The library script the editor core reads.
  static constexpr const char* kLibrary = "script/editor/editor";
  static constexpr const char* kMenuFolder = "script/editor/";
  static constexpr const char* kMenu = "qx_menu_editor_menu";

  explicit c_Editor(const char* name);
  ~c_Editor() override;

  int Init() override;
  int Enter() override;
  int Update() override;
  int Leave() override { return 1; }
  int OnMessage(const char* text) override;
  int Exit() override { return 1; }

  // Loads the data files again and starts the selection afresh.
  void reloadEditorData();
  // Bakes the table's lightmaps (the generate button's request).
  void generateLightmaps(int32_t size, bool occlusionOnly);

  // The camera's input and placement for one frame of dt seconds.
  void updateCamera(float dt);
  // The height of the plane the pointer tools work on.
  float pickPlaneHeight();

  cEditor* editor() const { return m_editor.get(); }
  cLightmapGen* baker() const { return m_baker.get(); }
  cDialog* menu() const { return m_menu; }

  // The pointer tools' part of a frame at pick-plane height h.
  void runPointerTools(float h);
  // Shows a line on the status line; untilPress keeps it up until the
  // designer's next press (else until something hides it).
  void showStatusLine(const std::string& line, bool untilPress);

  // Camera and frame state, kept across frames and visits.
  float pitch = 145.0f;
  float yaw = -0.5f;
  VECTOR3 orbitCentre{-1.0f, 175.0f, -122.0f};
  float zoom = 2.0f;
  int32_t reloadCountdown = 0;
  // The status line ("render_status_menu") stays up until the next press;
  // a press still held when it came up counts only once it is let go.
  bool statusUntilPress = false;
  bool statusWaitsForUp = false;
  // A panel message took this press: the tools leave it alone.
  bool pressConsumed = false;
  // Placed objects changed: the lightmap regions start again.
  bool lightmapReset = false;
  // Pointer state of the tools.
  VECTOR3 anchor{0, 0, 0};
  bool anchorValid = false;
  float pressX = 0, pressY = 0;
  float lastX = 0, lastY = 0;
  bool captured = false;
  // The press that a library cell's button holds carries a new item out.
  bool carriedFromCell = false;
  // The polygons' rotate and scale changed since the press.
  bool polyTransformed = false;

 private:
  void notePutDown();
  void noteStatusPress(int32_t pointerState);
  void onControl(const std::string& name);
  // onControl's steps: the save, the 2D / 3D camera switch.
  void saveEditedTable();
  void toggleViewCamera();
  void onPanel(const std::string& text);
  // onPanel's steps, by the messages each takes: edit modes, placing and
  // arranging objects, the polygon tools, the polygon edits.
  void onModePanel(const std::string& text);
  void onPlacePanel(const std::string& text);
  void onPolyToolPanel(const std::string& text, bool hasPoly);
  void onPolyEditPanel(const std::string& text, bool hasPoly);
  void refreshButtonStates();
  void toggleMirror(bool alongX);
  void onRelease(float px, float py, float h);
  // onRelease's steps: the select tools' click or rectangle, and the pick
  // of the object or polygon under the pointer.
  void releaseSelect(float px, float py, float h);
  void pickPlacedAt(float px, float py, bool ctrl);
  void releaseSelectPoly(float px, float py, float h);
  void pickPolyAt(float px, float py, bool ctrl);
  void onPress(float px, float py, float h);
  void placeFromGrid(float h);
  void onDrag(float px, float py, float h);
  // The plane point under the pointer, optionally in the space of the
  // current object's texture polygons.
  VECTOR3 planePoint(float px, float py, float h, bool objectSpace);
  sPolyEntry* polyById(int32_t id);

  std::unique_ptr<cEditor> m_editor;
  std::unique_ptr<cLineBatch> m_lines;
  std::unique_ptr<cLightmapGen> m_baker;
  std::unique_ptr<cAtlasMapGen> m_atlas;
  cDialog* m_menu = nullptr;
};

}  // namespace zqv
