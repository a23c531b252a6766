// What the table play screen needs of the areas above it: the artwork
// editor and the minigame are built there and reach the screen through
// factories those areas register. Without a factory nothing is made (and a
// line is logged), so the screen runs without either.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zqv {

class iBaseEventEntry;
class cRivovidTable;

// The artwork editor of the play screen, from "init_artwork" to
// "destroy_artwork" (or the screen's Leave).
class ArtworkEditorHolder {
 public:
  virtual ~ArtworkEditorHolder() = default;
  // Frees the editor's render targets and textures; called before deletion.
  virtual void Release() = 0;
  // The editor's own handling of every message that reaches the screen.
  virtual void HandleMessage(const char* text) = 0;
  // Clears both selections and applies the play view of the camera.
  virtual void ResetView() = 0;
  // Applies the view of the current editor mode.
  virtual void ApplyView() = 0;
  // Clears the selection and edit state and rebuilds the lists.
  virtual void ResetState() = 0;
  virtual void OpenPanels() = 0;
  // One editor step.
  virtual void Update(float seconds) = 0;
  // Draws the editor's overlay in the frame's composition (0 from there).
  virtual void Render(int32_t flag) { (void)flag; }
  // Gives the editor the loaded table and its id ("init_artwork").
  virtual void LoadTableArtwork(const std::string& tableId, cRivovidTable* table) {
    (void)tableId;
    (void)table;
  }
  // Entering the editor: its camera, the coin labels, and the layers it
  // left pending.
  virtual void SetupEditCamera() {}
  virtual void RefreshCoinLabels() {}
  virtual void CleanPendingLayers() {}
  // The table's render-pass hooks: the artwork's layers into the table's
  // draw list, then the selection outlines.
  virtual void DrawLayers() {}
  virtual void DrawCover() {}
  // The editor closed: `active` cleared and the table's camera given back.
  virtual void Close() { active = false; }

  bool active = false;         // while the player edits
  bool pendingChange = false;  // the screen queues a refresh and clears it
};

using ArtworkEditorFactory = std::function<ArtworkEditorHolder*()>;
// The minigame's game object, made with its screen name ("minigame"); never
// registered with the screen controller: the play screen drives it.
using MinigameFactory = std::function<iBaseEventEntry*(const char* screenName)>;

// Replace the factory; an empty one makes nothing.
void SetArtworkEditorFactory(ArtworkEditorFactory factory);
void SetMinigameFactory(MinigameFactory factory);
// Null (with a log line) when no factory is registered.
ArtworkEditorHolder* CreateArtworkEditor();
iBaseEventEntry* CreateMinigame(const char* screenName);

}  // namespace zqv
