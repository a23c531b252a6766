// The script's rewind entry: an in-memory snapshot of the table script's
// state (variables, camera, root group, waiting mesh events and moves, lamps
// with their snapshots and groups). Capture copies that state out of the
// live script; restore puts it back. Player turns keep one per player.
//
// The snapshot never reaches bytes: save and load do nothing, so a filed
// chunk of the script ring holds no script state (filing resets entries).
// Script timers, watched animations and the physics (its own ring) are not
// part of it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "script/lamps.h"
#include "script/mesh_event.h"
#include "tablephy/rewind_ring.h"

namespace zqv {

class XMLEventBase;
class XMLEventLampGroups;
class XMLEventMeshMoveList;
class cVariableTable;
struct cCameraState;

class XMLEventBase_Replay : public ReWindEntryBase {
 public:
  XMLEventBase_Replay();
  ~XMLEventBase_Replay() override;
  XMLEventBase_Replay(const XMLEventBase_Replay&) = delete;
  XMLEventBase_Replay& operator=(const XMLEventBase_Replay&) = delete;

  void save(DataStream&) override {}
  void load(DataStream&) override {}
  // Frees every copy; the snapshot is empty again.
  void reset() override;

  // Replaces whatever the snapshot held with the script's present state.
  // Null variables: no variable copy.
  void capture(XMLEventBase* script, cVariableTable* variables);
  // 0 when empty. Otherwise puts the state back and returns 1. The root
  // group goes to the script (a second restore leaves the root alone); the
  // variables are swapped, so the copy then holds what the restore replaced
  // and a second restore brings that back.
  int32_t restore();

  bool isEmpty() const { return m_script == nullptr; }
  XMLEventBase* getScript() const { return m_script; }
  cVariableTable* getVariableCopy() const { return m_variableCopy.get(); }
  bool hasRoot() const { return m_root.has_value(); }
  const std::vector<sLampEntry>& getLampStates() const { return m_lampStates; }
  const std::vector<XMLEventMeshEvent>& getWaitingEvents() const { return m_waitingEvents; }

 private:
  XMLEventBase* m_script = nullptr;        // not owned; null while empty
  std::shared_ptr<cCameraState> m_camera;  // null without a camera manager; filled on the main thread
  cVariableTable* m_variables = nullptr;   // the live table, not owned
  std::unique_ptr<cVariableTable> m_variableCopy;
  std::vector<XMLEventMeshEvent> m_waitingEvents;
  std::vector<XMLEventMeshEvent> m_alwaysEvents;
  // Status, timer and phase of each lamp; the other fields as a new record's.
  std::vector<sLampEntry> m_lampStates;
  LampSnapshotMap m_lampSnapshots;
  int32_t m_lampTimersEnabled = 1;
  float m_lampPhase = 0.0f;
  std::optional<std::string> m_root;
  std::unique_ptr<XMLEventLampGroups> m_lampGroups;
  std::unique_ptr<XMLEventMeshMoveList> m_moves;
};

// The entry of the script ring: one snapshot, made with the entry.
class XMLEventBase_ReWind : public ReWindEntryBase {
 public:
  XMLEventBase_ReWind();
  ~XMLEventBase_ReWind() override;

  void save(DataStream&) override {}
  void load(DataStream&) override {}
  void reset() override { m_replay->reset(); }

  void capture(XMLEventBase* script, cVariableTable* variables) { m_replay->capture(script, variables); }
  int32_t restore() { return m_replay->restore(); }
  XMLEventBase_Replay& getReplay() const { return *m_replay; }

 private:
  std::unique_ptr<XMLEventBase_Replay> m_replay;
};

// The script's ring: 30 frames a chunk.
using cScriptRecord = ReWindBase<XMLEventBase_ReWind, 30>;

}  // namespace zqv
