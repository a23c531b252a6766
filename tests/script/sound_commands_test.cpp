// The sound command against a sound layer that records: the play task's
// choice of source, overwrite, queue, priority and exclusivity, the
// placement rules, the stops and the music.
#include "script/sound_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "kernel/thread.h"
#include "kernel/thread_task.h"
#include "script/physics_link.h"
#include "script_test_support.h"
#include "support/log_capture.h"
#include "table_model_support.h"

using namespace zqv;
using namespace zqv::scripttest;

namespace {

using Calls = std::vector<std::string>;

class SoundCommands : public ScriptFixture {
 protected:
  SoundCommands() {
    GetMainThread();  // this thread is the main one: tasks run at once
    GetScriptServices().sound = &sound;
  }
  void SetUp() override { ASSERT_TRUE(XThreadTask::IsMainThread()); }

  // Runs <do type="sound"> with the body, collided object a.
  void Sound(const std::string& body, BPhysis_Object* a = nullptr) {
    if (!script) Load("");
    RunWithPair("<do type=\"sound\">" + body + "</do>", a, nullptr);
  }

  RecordingSound sound;
};

// One play task per row, against a fresh layer of six sources (5 is the
// music's).
TEST(SoundPlayTask, ChoosesTheSourceAndRespectsBusySources) {
  struct Case {
    const char* what;
    sScriptSoundPlay play;
    int32_t definitionChannel;
    int32_t definitionOverwrite;
    int32_t definitionPriority;
    int32_t busySource;  // -1 none
    int32_t busyPriority;
    Calls calls;
  };
  auto make = [](int32_t channel, int32_t overwrite, const char* overwriteText = "", const char* channelWait = "",
                 int32_t queue = 0, int32_t exclusive = 0) {
    sScriptSoundPlay play;
    play.name = "fx";
    play.channel = channel;
    play.overwrite = overwrite;
    play.overwriteText = overwriteText;
    play.channelWaitText = channelWait;
    play.queue = queue;
    play.exclusive = exclusive;
    return play;
  };
  const Case cases[] = {
      {"auto takes a free source", make(-1, 1), -1, 1, 0, -1, 0, {"play 0 fx", "track 0"}},
      {"auto takes the definition's channel", make(-1, 1), 3, 1, 0, -1, 0, {"play 3 fx", "track 3"}},
      {"forceAuto ignores the definition's channel", make(-2, 1), 3, 1, 0, 0, 0, {"play 1 fx", "track 1"}},
      {"a named channel", make(2, 1), -1, 1, 0, -1, 0, {"play 2 fx", "track 2"}},
      {"overwrite interrupts a busy channel", make(2, 1, "true"), -1, 1, 0, 2, 0, {"play 2 fx", "track 2"}},
      {"no overwrite leaves a busy channel untouched", make(2, 0, "false"), -1, 1, 0, 2, 0, {}},
      {"no overwrite plays on an idle channel", make(2, 0, "false"), -1, 1, 0, -1, 0, {"play 2 fx", "track 2"}},
      {"channel_wait takes the definition's overwrite (1)",
       make(2, 0, "", "true"),
       -1,
       1,
       0,
       2,
       0,
       {"play 2 fx", "track 2"}},
      {"channel_wait takes the definition's overwrite (0)", make(2, 1, "", "yes"), -1, 0, 0, 2, 0, {}},
      {"an overwrite text wins over channel_wait",
       make(2, 1, "true", "true"),
       -1,
       0,
       0,
       2,
       0,
       {"play 2 fx", "track 2"}},
      {"queued behind a busy channel", make(2, 1, "", "", 1), -1, 1, 0, 2, 0, {"queue 2 fx", "track 2"}},
      {"a lower priority is not played, but placed", make(2, 1), -1, 1, 1, 2, 5, {"track 2"}},
      {"an equal priority plays", make(2, 1), -1, 1, 5, 2, 5, {"play 2 fx", "track 2"}},
      {"exclusive reuses the source playing it", make(-1, 1, "", "", 0, 1), -1, 1, 0, 4, 0, {"play 4 fx", "track 4"}},
      {"a channel out of range plays nothing", make(9, 1), -1, 1, 0, -1, 0, {}},
  };
  for (const Case& c : cases) {
    RecordingSound sound;
    sound.Define("fx", c.definitionPriority, c.definitionChannel, c.definitionOverwrite);
    // The busy source plays "fx" itself in the exclusive row.
    if (c.busySource >= 0) sound.Busy(c.busySource, c.play.exclusive != 0 ? "fx" : "other", c.busyPriority);
    RunScriptSoundPlay(&sound, c.play);
    EXPECT_EQ(sound.calls, c.calls) << c.what;
  }
}

TEST(SoundPlayTask, PlacesTheSource) {
  struct Case {
    const char* what;
    int32_t placement;
    bool hasObject;
    bool vr;
    bool flat;
    bool definitionPosition;
    bool tracking;
    VECTOR3 position;
  };
  const VECTOR3 none{0, 0, 0};
  const Case cases[] = {
      {"object, x spread by 5", SCRIPT_SOUND_PLACE_AUTO, true, false, false, true, false, {5, 2, 3}},
      {"object in VR, as it is", SCRIPT_SOUND_PLACE_AUTO, true, true, false, false, false, {1, 2, 3}},
      {"flat sound: the definition's position", SCRIPT_SOUND_PLACE_AUTO, true, false, true, true, false, {7, 8, 9}},
      {"flat sound without one: the object", SCRIPT_SOUND_PLACE_AUTO, true, false, true, false, false, {5, 2, 3}},
      {"no object: the definition's position", SCRIPT_SOUND_PLACE_AUTO, false, false, false, true, false, {7, 8, 9}},
      {"nothing: follows the listener", SCRIPT_SOUND_PLACE_AUTO, false, false, false, false, true, none},
      {"static follows the listener", SCRIPT_SOUND_PLACE_STATIC, true, false, false, true, true, none},
      {"at the mesh centre", SCRIPT_SOUND_PLACE_MESH, true, false, false, true, false, {4, 5, 6}},
  };
  for (const Case& c : cases) {
    RecordingSound sound;
    RecordingSound::Effect& fx = sound.Define("fx");
    fx.hasPosition = c.definitionPosition;
    fx.position = VECTOR3{7, 8, 9};
    sScriptSoundPlay play;
    play.name = "fx";
    play.placement = c.placement;
    play.position = c.placement == SCRIPT_SOUND_PLACE_MESH ? VECTOR3{4, 5, 6} : none;
    play.hasObject = c.hasObject;
    play.objectPosition = VECTOR3{1, 2, 3};
    play.vr = c.vr;
    play.flatSound = c.flat;
    RunScriptSoundPlay(&sound, play);
    const RecordingSound::Source& source = sound.sources[0];
    EXPECT_EQ(source.tracking, c.tracking) << c.what;
    EXPECT_FLOAT_EQ(source.position.x, c.position.x) << c.what;
    EXPECT_FLOAT_EQ(source.position.y, c.position.y) << c.what;
    EXPECT_FLOAT_EQ(source.position.z, c.position.z) << c.what;
    ASSERT_EQ(sound.playPositions.size(), 1u) << c.what;
    EXPECT_FLOAT_EQ(sound.playPositions[0].x, play.position.x) << c.what << ": played at the capture's position";
  }
}

TEST(SoundPlayTask, LogsWhatItDid) {
  RecordingSound sound;
  sound.Define("fx");
  sound.Busy(1, "other");
  LogCapture log(LOG_INFO);
  sScriptSoundPlay play;
  play.name = "missing";
  RunScriptSoundPlay(&sound, play);
  play.name = "fx";
  RunScriptSoundPlay(&sound, play);
  play.channel = 1;
  play.queue = 1;
  RunScriptSoundPlay(&sound, play);
  const std::string text = log.Take();
  EXPECT_EQ(LogCapture::Count(text, "[  FATAL][        XMLEventBase](EVENT_SOUND) missing is not found\n"), 1u);
  EXPECT_EQ(LogCapture::Count(text, "(EVENT_SOUND) fx is play | channel : 0\n"), 1u);
  EXPECT_EQ(LogCapture::Count(text, "(EVENT_SOUND) fx is queue | channel : 1\n"), 1u);
}

TEST_F(SoundCommands, SfxReadsItsAttributes) {
  TableModel model;
  model.Box(model.Object("demo"), "hole", VECTOR3{0, 0, 0}, VECTOR3{2, 4, 6});
  sound.Define("fx");
  sound.Define("var7");
  Var("which")->SetInt(7);
  XPhysis_Box* ball = Box("ball");
  PhysicsSetPosition(ball, VECTOR3{1, 0, 0});

  Sound("<sfx id=\"var${which}\" loop=\"true\"/>");
  EXPECT_EQ(sound.calls, (Calls{"play 0 var7 loop", "track 0"})) << "the id is expanded";

  sound.calls.clear();
  Sound("<sfx/><sfx id=\"\"/><sfx id=\"fx\" channel=\"two\"/>");
  EXPECT_TRUE(sound.calls.empty()) << "no id, an empty id and a channel that is no number post nothing";

  sound.calls.clear();
  sound.sources.assign(6, {});
  Sound("<sfx id=\"fx\" type=\"dynamics\" object=\"demo\" mesh=\"hole\"/>", ball);
  EXPECT_EQ(sound.calls, (Calls{"play 0 fx", "untrack 0", "place 0"}));
  EXPECT_FLOAT_EQ(sound.sources[0].position.x, 1.0f) << "the mesh centre";
  EXPECT_FLOAT_EQ(sound.sources[0].position.z, 3.0f);

  sound.calls.clear();
  sound.sources.assign(6, {});
  Sound("<sfx id=\"fx\" type=\"dynamics\" object=\"demo\" mesh=\"nowhere\"/>", ball);
  EXPECT_FLOAT_EQ(sound.sources[0].position.x, 5.0f) << "no such mesh: placed at the ball, x spread";

  sound.calls.clear();
  sound.sources.assign(6, {});
  Var("options_volume_system")->SetInt(1);
  sound.effects["fx"]->hasPosition = true;
  sound.effects["fx"]->position = VECTOR3{-3, 0, 0};
  Sound("<sfx id=\"fx\"/>", ball);
  EXPECT_FLOAT_EQ(sound.sources[0].position.x, -3.0f) << "flat sound takes the definition's position";

  sound.calls.clear();
  sound.sources.assign(6, {});
  sound.Busy(2, "other");
  Sound(
      "<sfx id=\"fx\" channel=\"2\" channel_wait=\"true\"/><sfx id=\"fx\" channel=\"2\" queue=\"true\" "
      "exclusive=\"false\" type=\"static\"/>");
  EXPECT_EQ(sound.calls, (Calls{"play 2 fx", "untrack 2", "place 2", "queue 2 fx", "track 2"}))
      << "channel_wait with the definition's overwrite (1), then a queue that follows the listener";
}

TEST_F(SoundCommands, StopsByChannelAndByName) {
  for (int i = 0; i < 6; ++i) sound.Busy(i, "fx");
  Sound("<sfx_stop channel=\"auto\"/>");
  EXPECT_EQ(sound.calls, (Calls{"stop 0", "stop 1", "stop 2", "stop 3", "stop 4"})) << "not the music's source";
  EXPECT_EQ(sound.sources[5].effect, "fx");

  sound.calls.clear();
  Sound("<sfx_stop channel=\"-1\"/>");
  EXPECT_EQ(sound.calls.size(), 5u) << "-1 also stops every effect source";

  sound.calls.clear();
  sound.Busy(3, "fx");
  sound.sources[3].queue = {"next"};
  Sound("<sfx_stop channel=\"3\"/><sfx_stop channel=\"three\"/>");
  EXPECT_EQ(sound.calls, (Calls{"stop 3"})) << "a channel that is no number is skipped";
  EXPECT_TRUE(sound.sources[3].queue.empty()) << "the queue is emptied first";

  sound.calls.clear();
  sound.Busy(1, "bell");
  sound.Busy(4, "bell");
  sound.sources[4].queue = {"bell", "other"};
  Sound("<sfx_stop id=\"bell\"/>");
  EXPECT_EQ(sound.calls, (Calls{"stopEffect 1", "stopEffect 4", "stopEffect 4"}))
      << "every source, and a queued one that takes over";
  EXPECT_EQ(sound.sources[4].effect, "other");
}

TEST_F(SoundCommands, MusicChangesPlaysAndPauses) {
  Load(Event("common", "after_music", Add("ended")));
  sound.state = 4;
  Sound(
      "<music><change track=\"sound/demo/music\" callback=\"after_music\"/><pause/><play/>"
      "<change/><change track=\"b\" loop=\"false\"/><change track=\"c\" loop=\"maybe\"/></music>");
  EXPECT_EQ(sound.calls, (Calls{"music sound/demo/music loop", "pause", "resume", "music b", "music c loop"}))
      << "a change without a track is skipped; a loop that is no boolean loops";

  // The last change had no callback: the one waiting is gone.
  sound.state = 6;
  script->update(0.0f);
  EXPECT_EQ(Int("ended"), 0);

  Sound("<music><change track=\"d\" callback=\"after_music\"/></music>");
  script->update(0.0f);
  script->update(0.0f);
  EXPECT_EQ(Int("ended"), 1) << "the callback runs once the music has stopped, once";
}

TEST_F(SoundCommands, TasksWaitForTheMainThreadAndRunInPostingOrder) {
  sound.Define("a");
  sound.Define("b");
  Load("");
  sound.Busy(2, "a");
  // Commands run on the physics thread; the main thread runs their tasks.
  std::thread physics([&] {
    RunWithPair(
        "<do type=\"sound\"><sfx id=\"a\" channel=\"1\"/><sfx_stop id=\"a\"/>"
        "<sfx id=\"b\" channel=\"1\" queue=\"true\"/><sfx_stop channel=\"1\"/><sfx id=\"b\"/></do>",
        nullptr, nullptr);
  });
  physics.join();
  EXPECT_TRUE(sound.calls.empty()) << "nothing ran on the physics thread";
  XThreadTask::RunQueue(XThreadTask::MainQueue());
  EXPECT_EQ(sound.calls, (Calls{"play 1 a", "track 1", "stopEffect 1", "stopEffect 2", "queue 1 b", "track 1", "stop 1",
                                "play 0 b", "track 0"}));
}

}  // namespace
