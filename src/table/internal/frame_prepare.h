// The table's frame before drawing, on the main thread while the physics
// step of the same frame may run, in three timed phases: "prePhysics" (the
// table moved with the anchor, the nudge's impact, the tilt timers, the
// rumble), "meshUpdate" (meshes following the stored physics transforms,
// the plunger springs, the batches, the balls' fire trails) and
// "graphicsUpdate" (the script event). A paused frame refreshes the VR
// menu panel's collider and silences the rumble instead.
//
// It keeps nothing of its own: every step reads and writes the table.
#pragma once

namespace zqv {

class cRivovidTable;
class cXKernel;

class cTableFramePrepare {
 public:
  // The three phases with the scaled frame time.
  static void Run(cRivovidTable& table, float frameTime);
  // The paused frame's steps.
  static void Paused(cRivovidTable& table);
  // Every pad's and store controller's rumble to 0.
  static void SilenceRumble(cXKernel* kernel);

 private:
  static void MoveWithAnchor(cRivovidTable& table);
  static void FeedNudgeImpact(cRivovidTable& table, float frameTime);
  static void SendRumble(cRivovidTable& table, float frameTime);
  static void FollowPhysics(cRivovidTable& table, float frameTime);
  static void PlacePlungerSprings(cRivovidTable& table);
  static void FollowFireTrails(cRivovidTable& table);
  static void RefreshVrMenuPanel(cRivovidTable& table);
};

}  // namespace zqv
