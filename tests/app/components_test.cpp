#include "components.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "draw2d/atlas_map.h"
#include "draw2d/sprite.h"
#include "draw2d/sprite_manager.h"
#include "fs/mem_file.h"
#include "gfx/camera_feed.h"
#include "gfx/manager_collect.h"
#include "gfx/render_device.h"
#include "gfx/render_target_manager.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "gfx/vr_device.h"
#include "kernel/controll.h"
#include "kernel/kernel.h"
#include "kernel/window.h"
#include "model/atlas_lookup.h"
#include "model/mesh_draw_seams.h"
#include "model/mesh_physics.h"
#include "model/model_reader.h"
#include "online/achievements.h"
#include "online/score_board.h"
#include "online/video_ads.h"
#include "script/script_links.h"
#include "script/sound_commands.h"
#include "sound/sound_manager.h"
#include "sound/sound_source.h"
#include "support/wav_bytes.h"
#include "ui/controls/dialog_highscore.h"
#include "ui/dialog.h"
#include "ui/dialog_hooks.h"
#include "ui/dialog_registry.h"

using namespace zqv;

namespace {

TEST(Components, RenderTargetManagerUsesTheKernelsTextureManager) {
  auto* kernel = new cXKernel();
  RegisterApplicationComponents(kernel);
  kernel->SetConfig(CXKERNEL_FLAG_TEXTURE | CXKERNEL_FLAG_RENDERTARGET, nullptr, nullptr, nullptr);
  testing::internal::CaptureStdout();  // the media folder line
  kernel->Init(0, nullptr);
  testing::internal::GetCapturedStdout();
  ASSERT_NE(kernel->m_manTexture, nullptr);
  ASSERT_NE(kernel->m_manRenderTarget, nullptr);
  EXPECT_EQ(kernel->m_manRenderTarget->GetTextureManager(), kernel->m_manTexture);

  cRenderTarget* target = kernel->m_manRenderTarget->Add("dialog", 1920, 1080, 0x2);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(kernel->m_manTexture->Search("dialog_color"), target->GetColorTexture());
  delete kernel;  // render targets go before the textures they hold
}

// A VR device that notes which resource managers are still there when it goes.
class cManagersSeenAtEnd : public cNullVRDevice {
 public:
  cManagersSeenAtEnd(cXKernel* kernel, bool* allThere) : m_kernel(kernel), m_allThere(allThere) {}
  ~cManagersSeenAtEnd() override {
    *m_allThere = m_kernel->m_manShader != nullptr && m_kernel->m_manTexture != nullptr &&
                  m_kernel->m_manRenderTarget != nullptr && m_kernel->m_manObject != nullptr;
  }

 private:
  cXKernel* m_kernel;
  bool* m_allThere;
};

// The VR device holds objects, shaders and targets of the managers: it hands
// them back while the managers still exist, though the render device that
// owns it goes after them.
TEST(Components, TheVRDeviceGoesBeforeTheResourceManagers) {
  auto* kernel = new cXKernel();
  RegisterApplicationComponents(kernel);
  kernel->SetConfig(CXKERNEL_FLAG_D3D | CXKERNEL_FLAG_TEXTURE | CXKERNEL_FLAG_RENDERTARGET | CXKERNEL_FLAG_SHADER |
                        CXKERNEL_FLAG_FONT | CXKERNEL_FLAG_OBJECT,
                    nullptr, nullptr, nullptr);
  testing::internal::CaptureStdout();  // the media folder line
  kernel->Init(0, nullptr);
  testing::internal::GetCapturedStdout();
  ASSERT_NE(kernel->m_d3d, nullptr);
  bool allThere = false;
  kernel->m_d3d->SetVRDevice(std::make_unique<cManagersSeenAtEnd>(kernel, &allThere));
  delete kernel;
  EXPECT_TRUE(allThere);
}

// The camera feed exists only with its flag, after the texture manager:
// two static 0 x 0 textures that nothing fills.
TEST(Components, CameraFeedReservesItsTexturesOnlyWithItsFlag) {
  for (bool withFeed : {false, true}) {
    SCOPED_TRACE(withFeed);
    auto* kernel = new cXKernel();
    RegisterApplicationComponents(kernel);
    kernel->SetConfig(CXKERNEL_FLAG_TEXTURE | (withFeed ? static_cast<uint32_t>(CXKERNEL_FLAG_CAMERAFEED) : 0u),
                      nullptr, nullptr, nullptr);
    testing::internal::CaptureStdout();  // the media folder line
    kernel->Init(0, nullptr);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(kernel->m_manTexture, nullptr);
    EXPECT_EQ(kernel->m_cameraFeed != nullptr, withFeed);
    testing::internal::CaptureStdout();
    cTexture* camera = kernel->m_manTexture->Search("_Camera");
    cTexture* photo = kernel->m_manTexture->Search("_CameraPhoto");
    testing::internal::GetCapturedStdout();
    if (!withFeed) {
      EXPECT_EQ(camera, nullptr);
      EXPECT_EQ(photo, nullptr);
    } else {
      ASSERT_NE(camera, nullptr);
      ASSERT_NE(photo, nullptr);
      EXPECT_EQ(kernel->m_cameraFeed->GetCameraTexture(), camera);
      EXPECT_EQ(kernel->m_cameraFeed->GetPhotoTexture(), photo);
      for (cTexture* texture : {camera, photo}) {
        EXPECT_EQ(texture->GetKind(), 1);
        EXPECT_EQ(texture->GetWidth(), 0);
        EXPECT_EQ(texture->GetHeight(), 0);
        EXPECT_TRUE(texture->IsStatic());
        EXPECT_EQ(texture->GetRefCount(), 0) << "the feed takes no reference";
      }
      EXPECT_EQ(kernel->m_cameraFeed->Init(), 0);
    }
    delete kernel;  // the feed goes first
  }
}

TEST(Components, DialogsAreRefreshedAfterAResizeAndDeletedAtShutdown) {
  auto* kernel = new cXKernel();
  RegisterApplicationComponents(kernel);
  EXPECT_EQ(kernel->Hooks().deleteTopDialogs, &DeleteTopLevelDialogs);
  const sKernelComponentFactory* device = kernel->GetComponentFactory(CXKERNEL_FLAG_D3D);
  ASSERT_NE(device, nullptr);
  device->create(kernel);
  ASSERT_NE(kernel->m_d3d, nullptr);
  EXPECT_EQ(kernel->m_d3d->Hooks().refreshDialogs, &RefreshDialogsAfterResize);
  device->destroy(kernel);

  auto* root = new cDialog("root");
  TopLevelDialogs().push_back(root);
  kernel->Hooks().deleteTopDialogs();
  EXPECT_TRUE(TopLevelDialogs().empty());
  delete kernel;
}

TEST(Components, AtlasAndSpriteManagersAndTheAtlasCollection) {
  auto* kernel = new cXKernel();
  RegisterApplicationComponents(kernel);
  kernel->SetConfig(CXKERNEL_FLAG_TEXTURE | CXKERNEL_FLAG_ATLAS | CXKERNEL_FLAG_SPRITE, nullptr, nullptr, nullptr);
  testing::internal::CaptureStdout();
  kernel->Init(0, nullptr);
  testing::internal::GetCapturedStdout();
  ASSERT_NE(kernel->m_manAtlasMap, nullptr);
  ASSERT_NE(kernel->m_manSprite, nullptr);
  EXPECT_EQ(kernel->m_manSprite->GetLayer(), 0);

  // A loaded atlas cleared up goes at the next frame end.
  cFileMan_MemData::RegisterCopy(
      "components/icons.xml",
      "<root><items><item name=\"a\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"/></items></root>");
  cAtlasMap* atlas = kernel->m_manAtlasMap->Load("components/", "icons", 0);
  ASSERT_NE(atlas, nullptr);
  kernel->m_manAtlasMap->ClearUp(atlas);
  CollectManagers();
  EXPECT_EQ(kernel->m_manAtlasMap->FindItem("a"), nullptr);
  cFileMan_MemData::Unregister("components/icons.xml");
  delete kernel;
}

}  // namespace

namespace {

// The services are the application's, which the kernel deletes after its
// last component: a kernel's end takes them out of the script's reach.
TEST(Components, TheScriptsServicesGoWithTheKernel) {
  GetScriptServices() = sScriptServices();
  auto* kernel = new cXKernel();
  RegisterApplicationComponents(kernel);
  const sScriptServices services = GetScriptServices();
  EXPECT_TRUE(services.sound != nullptr && services.sprites != nullptr && services.scores != nullptr);
  RegisterApplicationComponents(kernel);
  EXPECT_NE(GetScriptServices().sound, nullptr) << "a new application's services replace the old ones";
  EXPECT_NE(GetScriptServices().sound, services.sound);
  delete kernel;
  EXPECT_EQ(GetScriptServices().sound, nullptr);
  EXPECT_EQ(GetScriptServices().sprites, nullptr);
  EXPECT_EQ(GetScriptServices().scores, nullptr);
}

TEST(Components, TheScriptAsksTheKernelsSoundManagerForTheMusic) {
  GetScriptServices() = sScriptServices();
  RegisterApplicationComponents(GetKernel());
  iScriptSound* sound = GetScriptServices().sound;
  ASSERT_NE(sound, nullptr);
  // Without a sound manager the music reads as stopped.
  ASSERT_EQ(GetKernel()->m_manSound, nullptr);
  EXPECT_EQ(sound->GetMusicPlayState(), 6);
  EXPECT_FALSE(sound->PlayOnFreeSource("hit", VECTOR3{0, 0, 0}, 1.0f));
  GetScriptServices() = sScriptServices();
}

TEST(Components, TheScriptPlaysHitSoundsOnAFreeSource) {
  GetScriptServices() = sScriptServices();
  RegisterApplicationComponents(GetKernel());
  cManSound* manager = new cManSound();  // the null driver in tests
  GetKernel()->m_manSound = manager;
  cFileMan_MemData::RegisterCopy("fx/hit.wav", soundtest::SilenceWavString(441, 44100));
  ASSERT_TRUE(manager->LoadSFX("hit", "fx/hit").isAlive());

  iScriptSound* sound = GetScriptServices().sound;
  EXPECT_FALSE(sound->PlayOnFreeSource("unknown", VECTOR3{0, 0, 0}, 1.0f));
  EXPECT_TRUE(sound->PlayOnFreeSource("hit", VECTOR3{1, 2, 3}, 0.25f));
  cHandle<cSoundSource> playing = manager->FindSourcePlayingName("hit");
  ASSERT_TRUE(playing.isAlive());
  EXPECT_FLOAT_EQ(playing->GetVolume(), 0.25f);

  GetKernel()->m_manSound = nullptr;
  delete manager;
  cFileMan_MemData::UnregisterAll();
  GetScriptServices() = sScriptServices();
}

}  // namespace

namespace {

// The script's play and stop tasks through the adapter, on the kernel's real
// sound manager (null driver).
TEST(Components, TheScriptsSoundTasksDriveTheManagersSources) {
  GetScriptServices() = sScriptServices();
  RegisterApplicationComponents(GetKernel());
  cManSound* manager = new cManSound();
  GetKernel()->m_manSound = manager;
  cFileMan_MemData::RegisterCopy("fx/low.wav", soundtest::SilenceWavString(441, 44100));
  cFileMan_MemData::RegisterCopy("fx/high.wav", soundtest::SilenceWavString(441, 44100));
  manager->LoadSFX("low", "fx/low")->priority = 1;
  cSFX* high = manager->LoadSFX("high", "fx/high").get();
  high->priority = 5;
  high->channel = 3;
  iScriptSound* sound = GetScriptServices().sound;

  sScriptSoundPlay play;
  play.name = "high";
  RunScriptSoundPlay(sound, play);
  cHandle<cSoundSource> three = manager->GetSource(3);
  ASSERT_TRUE(three.isAlive());
  EXPECT_EQ(three->GetStatus(), 1) << "the definition's channel";
  EXPECT_EQ(three->IsTracking(), 1) << "no object and no position: follows the listener";

  play.name = "low";
  play.channel = 3;
  RunScriptSoundPlay(sound, play);
  EXPECT_EQ(manager->FindSourcePlayingName("high")->GetIndex(), 3) << "a lower priority does not interrupt";
  play.queue = 1;
  RunScriptSoundPlay(sound, play);
  EXPECT_EQ(three->GetQueueLength(), 1u);

  play.queue = 0;
  play.channel = 2;
  play.hasObject = true;
  play.objectPosition = VECTOR3{1, 0, 0};
  RunScriptSoundPlay(sound, play);
  EXPECT_EQ(manager->GetSource(2)->IsTracking(), 0) << "placed at the object";

  RunScriptSoundStopName(sound, "high");
  EXPECT_EQ(manager->FindSourcePlayingName("high").isAlive(), false);
  EXPECT_EQ(manager->FindSourcePlayingName("low")->GetIndex(), 2);
  EXPECT_EQ(three->GetStatus(), 1) << "the queued effect took over";
  RunScriptSoundStopChannel(sound, 3);
  EXPECT_EQ(three->GetStatus(), 0);
  EXPECT_EQ(three->GetQueueLength(), 0u);
  EXPECT_EQ(sound->GetEffectSourceCount(), manager->GetEffectSourceCount());
  EXPECT_EQ(sound->GetSource(99), -1);

  GetKernel()->m_manSound = nullptr;
  delete manager;
  cFileMan_MemData::UnregisterAll();
  GetScriptServices() = sScriptServices();
}

TEST(Components, TheScriptsPicturesGoToTheKernelsSpriteManager) {
  GetScriptServices() = sScriptServices();
  RegisterApplicationComponents(GetKernel());
  iScriptSprites* sprites = GetScriptServices().sprites;
  ASSERT_NE(sprites, nullptr);
  sScriptRect bounds;
  EXPECT_FALSE(sprites->AddFullscreenQuad(nullptr, false, &bounds)) << "no sprite manager";
  sScriptRect drawn;
  EXPECT_FALSE(sprites->DrawText("none", 1, 0, 0, "x", 0, 0, &drawn)) << "no font manager";

  cManSprite manager(GetKernel());
  GetKernel()->m_manSprite = &manager;
  cTexture picture;
  ASSERT_TRUE(sprites->AddQuad(0.1f, 0.2f, 0.3f, 0.4f, 0xFFFFFFFF, &picture, true, &bounds));
  EXPECT_FLOAT_EQ(bounds.left, 0.1f);
  EXPECT_FLOAT_EQ(bounds.bottom, 0.4f);
  ASSERT_EQ(manager.GetSprites().size(), 1u);
  EXPECT_EQ(manager.GetSprites()[0]->GetBlendMode(), 1) << "alpha";
  GetKernel()->m_manSprite = nullptr;
  GetScriptServices() = sScriptServices();
}

// The script's "achievement" command reaches the kernel's component, which
// the kernel's once-a-second job steps.
TEST(Components, TheScriptRaisesTheKernelsAchievements) {
  GetScriptServices() = sScriptServices();
  RegisterApplicationComponents(GetKernel());
  iScriptScores* scores = GetScriptServices().scores;
  ASSERT_NE(scores, nullptr);
  EXPECT_FALSE(scores->SetAchievementProgress("A", 50.0f)) << "no component";
  auto achievements = std::make_unique<cManAchievement>();
  achievements->Add("A", "");
  GetKernel()->m_achievements = achievements.get();
  EXPECT_TRUE(scores->SetAchievementProgress("A", 50.0f));
  EXPECT_FALSE(scores->SetAchievementProgress("B", 50.0f));
  EXPECT_EQ(achievements->Find("A")->GetProgress(), 50.0f);
  EXPECT_TRUE(scores->SetAchievementProgress("A", 100.0f));
  const sKernelComponentFactory* factory = GetKernel()->GetComponentFactory(CXKERNEL_FLAG_ACHIEVEMENTS);
  ASSERT_TRUE(factory != nullptr && factory->periodic != nullptr);
  factory->periodic(GetKernel());
  EXPECT_EQ(achievements->GetPoints(), 1);
  GetKernel()->m_achievements = nullptr;
  GetScriptServices() = sScriptServices();
}

// The ad-service slot is made and deleted through its factory, which only
// a kernel with its flag would call.
TEST(Components, TheAdServiceSlotHasAFactory) {
  RegisterApplicationComponents(GetKernel());
  const sKernelComponentFactory* factory = GetKernel()->GetComponentFactory(CXKERNEL_FLAG_ADVERTISING);
  ASSERT_TRUE(factory != nullptr && factory->create != nullptr && factory->destroy != nullptr);
  factory->create(GetKernel());
  ASSERT_NE(GetKernel()->m_advertising, nullptr);
  GetKernel()->m_advertising->OnRewardGift();
  factory->destroy(GetKernel());
  EXPECT_EQ(GetKernel()->m_advertising, nullptr);
}

// The high-score table reads the kernel's scoreboard: nothing was added
// since start-up, a ranked board's entries read as they stand and an entry
// past its end (or without a board) is empty.
TEST(Components, TheHighscoreTableReadsTheKernelsScoreboard) {
  RegisterApplicationComponents(GetKernel());
  const sDialogScoreSource& source = DialogScoreSource();
  ASSERT_TRUE(source.lastAdded && source.entry);
  for (bool withBoard : {false, true}) {
    SCOPED_TRACE(withBoard);
    std::unique_ptr<cxScoreBoard> board;
    if (withBoard) {
      board = std::make_unique<cxScoreBoard>();
      board->Init();
      board->SetMode(SCOREBOARD_RANKED);
      board->CreateBoards(1, 3);
      board->ResetBoards();
      board->SetEntry(0, "ann", 500);
    }
    GetKernel()->m_scoreBoard = board.get();
    EXPECT_EQ(source.lastAdded(), -1);
    std::string name = "old";
    int64_t score = 99;
    EXPECT_EQ(source.entry(0, &name, &score), withBoard);
    EXPECT_EQ(name, withBoard ? "ann" : "");
    EXPECT_EQ(score, withBoard ? 500 : 0);
    EXPECT_FALSE(source.entry(3, &name, &score));
    EXPECT_EQ(name, "");
    EXPECT_EQ(score, 0);
    GetKernel()->m_scoreBoard = nullptr;
  }
  DialogScoreSource() = sDialogScoreSource{};
}

// What start-up installs is the kernel's: a kernel made after the first one
// has gone starts with none of it, and its own start-up installs it again.
TEST(Components, AKernelAfterTheFirstStartsWithoutItsStartUpLinks) {
  auto linked = [] {
    return std::vector<bool>{GetModelReader() != nullptr,
                             GetMeshPhysicsFactory() != nullptr,
                             GetAtlasItemFinder() != nullptr,
                             GetMeshLineBatchMaker() != nullptr,
                             static_cast<bool>(DialogScoreSource().entry),
                             cXWindow::GetHooks().flushRenderStates != nullptr,
                             cXControll::GetHooks().screenRotation != nullptr};
  };
  const std::vector<bool> all(7, true);
  const std::vector<bool> none(7, false);
  RegisterApplicationComponents(GetKernel());
  EXPECT_EQ(linked(), all);
  delete GetKernel();
  EXPECT_EQ(linked(), none) << "the next kernel sees the first one's hooks";
  RegisterApplicationComponents(GetKernel());
  EXPECT_EQ(linked(), all);
  delete GetKernel();
}

}  // namespace
