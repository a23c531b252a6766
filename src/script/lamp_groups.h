// Lamp groups: a list of lamps animated as one display (a runner, a bar
// filling or emptying, the list flashing, a single lit step...). Each group
// has a position in its cycle that advances every frame at its speed; the
// pattern decides from it which lamps are lit. Groups fire a script event
// per lamp step passed and one when their repetitions run out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zqv {

class XMLEventLamps;
class XMLEventLampGroups;

// Pattern types.
enum : int32_t {
  LAMPGROUP_RUNNER_TH = 0,     // a runner up to a threshold lamp that stays lit
  LAMPGROUP_RUNNER = 1,        // a bar filling from the first lamp
  LAMPGROUP_PULSE = 2,         // a bar filling and emptying, half speed
  LAMPGROUP_FLASH = 3,         // the first end lamps lit in the second half of each cycle, half speed
  LAMPGROUP_BACKRUNNER = 4,    // a bar emptying toward the first lamp
  LAMPGROUP_BACKSTEP = 5,      // one lamp moving from end - 1 down to the first
  LAMPGROUP_ON = 6,            // the first end lamps on, the rest off
  LAMPGROUP_STEP = 7,          // one lamp moving from the first to end - 1
  LAMPGROUP_TOSTEP = 8,        // only end - 1 on
  LAMPGROUP_TOSTEPFLASH = 9,   // only end - 1 flashing
  LAMPGROUP_ONLASTFLASH = 10,  // before end - 1 on, end - 1 flashing, the rest off
};

// The pattern of a script word; -1 for another word or null.
int32_t LampGroupPattern(const char* word);

class XMLEventLampGroup {
 public:
  static constexpr float kGlowTime = 0.05f;  // a lamp lit briefly stays on this long unless refreshed

  explicit XMLEventLampGroup(XMLEventLampGroups* owner) : m_owner(owner) {}

  void addLamp(int32_t index) { m_lamps.push_back(index); }
  // Back to a new group; the lamps themselves are not touched.
  void reset();
  // Every lamp of the list off.
  void switchOff();
  // Settings and list, not the owner.
  void copyTo(XMLEventLampGroup& other) const;
  void update(float dt);

  void setSpeed(float speed) { m_speed = speed; }
  void setType(int32_t type) { m_type = type; }
  void setEnd(uint32_t end) { m_end = end; }
  void setPosition(float position) { m_position = position; }
  void setLoops(int32_t loops) { m_loops = loops; }
  void setStepCallback(const std::string& name) { m_stepCallback = name; }
  void setLoopCallback(const std::string& name) { m_loopCallback = name; }

  float getSpeed() const { return m_speed; }
  int32_t getType() const { return m_type; }
  uint32_t getEnd() const { return m_end; }
  float getPosition() const { return m_position; }
  int32_t getLoops() const { return m_loops; }
  const std::vector<int32_t>& getLampList() const { return m_lamps; }
  const std::string& getStepCallback() const { return m_stepCallback; }
  const std::string& getLoopCallback() const { return m_loopCallback; }

 private:
  void applyPattern(float t, float count, float& scale);
  void setLamp(size_t k, int32_t status);
  void lightBriefly(size_t k);
  void fire(const std::string& name, int32_t times);
  XMLEventLamps* lamps() const;

  XMLEventLampGroups* m_owner;  // not owned
  float m_speed = 2.0f;         // cycles per second at scale 1
  int32_t m_type = LAMPGROUP_RUNNER_TH;
  uint32_t m_end = 0;       // lamps the pattern covers; cut to the list at each update
  float m_position = 0.0f;  // place in the cycle, 0 to 1
  int32_t m_loops = -1;     // cycles still to run: negative without end, 0 stopped
  std::vector<int32_t> m_lamps;
  std::string m_stepCallback;
  std::string m_loopCallback;
};

class XMLEventLampGroups {
 public:
  static constexpr int32_t kGroupCount = 40;

  // lamps may be null (a copy kept aside): the patterns then change nothing.
  explicit XMLEventLampGroups(XMLEventLamps* lamps);
  ~XMLEventLampGroups();
  XMLEventLampGroups(const XMLEventLampGroups&) = delete;
  XMLEventLampGroups& operator=(const XMLEventLampGroups&) = delete;

  // Null outside 0 to 39.
  XMLEventLampGroup* getGroup(int32_t n);
  void resetAll();
  void update(float dt);
  void copyTo(XMLEventLampGroups& other) const;
  XMLEventLamps* getLamps() const { return m_lamps; }

 private:
  XMLEventLamps* m_lamps;  // not owned
  std::vector<std::unique_ptr<XMLEventLampGroup>> m_groups;
};

}  // namespace zqv
