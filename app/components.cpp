#include "components.h"

#include <algorithm>
#include <memory>
#include <string>

#include "application.h"
#include "draw2d/atlas_map.h"
#include "draw2d/debug_overlay.h"
#include "draw2d/font_manager.h"
#include "draw2d/line_batch.h"
#include "draw2d/sprite_manager.h"
#include "editor/artwork/artwork_host.h"
#include "figures/table_view.h"
#include "fs/file_man.h"
#include "fs/file_system.h"
#include "fs/language.h"
#include "fs/link_list.h"
#include "fs/mem_file.h"
#include "gfx/camera_feed.h"
#include "gfx/camera_manager.h"
#include "gfx/render_device.h"
#include "gfx/render_target_manager.h"
#include "gfx/shader_manager.h"
#include "gfx/texture_manager.h"
#include "kernel/controll.h"
#include "kernel/kernel.h"
#include "kernel/kernel_components.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "kernel/window.h"
#include "model/atlas_lookup.h"
#include "model/dat_object.h"
#include "model/device_hooks.h"
#include "model/object_manager.h"
#include "online/achievements.h"
#include "online/score_board.h"
#include "online/steam_network.h"
#include "online/video_ads.h"
#include "platform/store_client.h"
#include "play/table_catalogue.h"
#include "sound/sound_manager.h"
#include "table/table_load.h"
#include "tablephy/mesh_link.h"
#include "ui/controls/dialog_highscore.h"
#include "ui/dialog_hooks.h"
#include "vr/openvr_device.h"

namespace zqv {

namespace {

// A factory pair for a component built without arguments and kept in the
// kernel field Field.
template <class T, T* cXKernel::*Field>
sKernelComponentFactory Plain() {
  sKernelComponentFactory factory;
  factory.create = [](cXKernel* kernel) { kernel->*Field = new T(); };
  factory.destroy = [](cXKernel* kernel) {
    delete (kernel->*Field);
    kernel->*Field = nullptr;
  };
  return factory;
}

cXD3D* Device(cXKernel* kernel) { return kernel != nullptr ? kernel->m_d3d : nullptr; }

// Reads a whole file through the file layer (memory files and packages).
bool LoadTextFile(const char* name, std::string* text) {
  if (name == nullptr || text == nullptr) return false;
  cFileMan file(name, FILEMAN_READ | FILEMAN_BINARY);
  if (!file.IsOpen()) return false;
  int32_t size = file.GetInterface()->GetSize();
  if (size < 0) return false;
  text->assign(static_cast<size_t>(size), '\0');
  int32_t read = size > 0 ? file.Read(text->data(), static_cast<uint32_t>(size)) : 0;
  if (read != size) {
    text->clear();
    return false;
  }
  return true;
}

// The file layer, the text loader and the language's device id.
void InstallFileHooks(cXKernel* kernel) {
  kernel->Hooks().initFileSystem = [](cXKernel*) {
    InitFileSystem();
    // The offline store client keeps its boards and shared files beside
    // the saves.
    platform::store::OpenOfflineStore(GetSaveFolder() + "store/");
  };
  kernel->Hooks().loadTextFile = &LoadTextFile;
  SetLanguageDeviceIdSource([]() -> int32_t {
    cXD3D* d3d = GetKernel()->m_d3d;
    return d3d != nullptr ? static_cast<int32_t>(d3d->GetDeviceId()) : LANGUAGE_DEVICE_PC;
  });
  kernel->Hooks().unregisterMemoryFiles = [] { cFileMan_MemData::UnregisterAll(); };
  // Inert in the game: the application registers neither "emu" nor "debug".
  kernel->Hooks().loadLinkList = &LoadLinkList;
}

void InstallScoreSource() {
  // The high-score table reads the local scoreboard.
  DialogScoreSource().lastAdded = [] {
    cxScoreBoard* board = GetKernel()->m_scoreBoard;
    return board != nullptr ? board->GetHighlight() : -1;
  };
  DialogScoreSource().entry = [](int32_t index, std::string* name, int64_t* score) {
    cxScoreBoard* board = GetKernel()->m_scoreBoard;
    char text[cxScoreBoard::kNameBytes] = {};
    int64_t value = 0;
    const bool found = board != nullptr && board->GetEntry(index, text, &value);
    *score = value;
    *name = text;
    return found;
  };
}

void InstallLobbyHooks() {
  // The lobbies name tables by the catalogue's titles and show the menu's
  // table pictures; a new lobby plays the demo table.
  LobbyCatalogueHooks lobbyHooks;
  lobbyHooks.findTable = [](const std::string& title) { return FindTableIndex(title); };
  lobbyHooks.tablePicture = [](int32_t index) {
    // The load key is "load_" + the table id.
    const std::string& loadKey = GetTableInfo(index).loadKey;
    return GetTableButtonTexture("_" + loadKey.substr(std::min<size_t>(loadKey.size(), 5)));
  };
  lobbyHooks.defaultTable = [] { return GetTableInfo(0).title; };
  lobbyHooks.loadKey = [](int32_t index) { return GetTableInfo(index).loadKey; };
  SetLobbyCatalogueHooks(lobbyHooks);
}

// What tables, their models and their play screens are made with.
void InstallGameMakers() {
  // Meshes build their physics objects in the table's world.
  RegisterTablePhysics();
  // The "artwork" table's play screen makes the player's artwork editor.
  RegisterArtworkEditor();
  // A table with a figures configuration gets the figures mode.
  SetFiguresMaker(&MakeSoldierManager);
  // Models load from the engine's own DAT and MAT files.
  SetModelReader(GetDATModelReader());
  // Their materials name atlas items before plain textures.
  SetAtlasItemFinder([](const std::string& name) -> const sAtlasItem* {
    cManAtlasMap* atlases = GetKernel()->m_manAtlasMap;
    return atlases != nullptr ? atlases->FindItem(name) : nullptr;
  });
}

void RegisterDeviceComponents(cXKernel* kernel) {
  sKernelComponentFactory device;
  device.create = [](cXKernel* k) {
    k->m_d3d = new cXD3D(k);
    k->m_d3d->Hooks().refreshDialogs = &RefreshDialogsAfterResize;
    InstallObjectDeviceHooks(k->m_d3d);
    k->m_d3d->Hooks().drawDebugOverlay = [](cXKernel* owner) {
      if (owner->m_debug != nullptr) owner->m_debug->Draw();
    };
    // VR rendering makes the device over the runtime layer.
    k->m_d3d->SetVRDeviceFactory(&CreateOpenVRDevice);
  };
  device.destroy = [](cXKernel* k) {
    delete k->m_d3d;
    k->m_d3d = nullptr;
  };
  kernel->SetComponentFactory(CXKERNEL_FLAG_D3D, device);
  kernel->SetRenderDeviceInit([](cXKernel* k) { return k->m_d3d != nullptr && k->m_d3d->Init(); });

  kernel->SetComponentFactory(CXKERNEL_FLAG_TEXTURE, Plain<cManTexture, &cXKernel::m_manTexture>());
  // The atlas manager collects at every frame end (after render targets,
  // before shaders) from its construction on.
  kernel->SetComponentFactory(CXKERNEL_FLAG_ATLAS, Plain<cManAtlasMap, &cXKernel::m_manAtlasMap>());

  sKernelComponentFactory sprites;
  sprites.create = [](cXKernel* k) { k->m_manSprite = new cManSprite(k); };
  sprites.destroy = [](cXKernel* k) {
    delete k->m_manSprite;
    k->m_manSprite = nullptr;
  };
  kernel->SetComponentFactory(CXKERNEL_FLAG_SPRITE, sprites);

  sKernelComponentFactory camera;
  camera.create = [](cXKernel* k) { k->m_manCamera = new cManCamera(k); };
  camera.destroy = [](cXKernel* k) {
    delete k->m_manCamera;
    k->m_manCamera = nullptr;
  };
  kernel->SetComponentFactory(CXKERNEL_FLAG_CAMERA, camera);

  // Render targets make and return their textures through the texture
  // manager, which the kernel creates before and deletes after them.
  sKernelComponentFactory renderTargets;
  renderTargets.create = [](cXKernel* k) { k->m_manRenderTarget = new cManRenderTarget(k->m_manTexture); };
  renderTargets.destroy = [](cXKernel* k) {
    delete k->m_manRenderTarget;
    k->m_manRenderTarget = nullptr;
  };
  kernel->SetComponentFactory(CXKERNEL_FLAG_RENDERTARGET, renderTargets);
  kernel->SetComponentFactory(CXKERNEL_FLAG_SHADER, Plain<cManShader, &cXKernel::m_manShader>());
}

void RegisterLateResourceComponents(cXKernel* kernel) {
  // Made after the other components (its textures need the texture
  // manager); the application's flags leave it out.
  sKernelComponentFactory cameraFeed;
  cameraFeed.create = [](cXKernel* k) { k->m_cameraFeed = new cXCameraFeed(k); };
  cameraFeed.destroy = [](cXKernel* k) {
    delete k->m_cameraFeed;
    k->m_cameraFeed = nullptr;
  };
  kernel->SetComponentFactory(CXKERNEL_FLAG_CAMERAFEED, cameraFeed);
  // Fonts are the first resource manager to go: the VR device goes before
  // them, handing back the objects (and their shaders) and targets it holds,
  // which the render device, deleted after the managers, would hand back
  // too late.
  sKernelComponentFactory fonts = Plain<cManFont, &cXKernel::m_manFont>();
  fonts.destroy = [](cXKernel* k) {
    if (k->m_d3d != nullptr) k->m_d3d->SetVRDevice(nullptr);
    delete k->m_manFont;
    k->m_manFont = nullptr;
  };
  kernel->SetComponentFactory(CXKERNEL_FLAG_FONT, fonts);
  kernel->SetComponentFactory(CXKERNEL_FLAG_OBJECT, Plain<cManObject, &cXKernel::m_manObject>());
}

// The scoreboard, ads, achievements and sound.
void RegisterServiceComponents(cXKernel* kernel) {
  sKernelComponentFactory scores;
  scores.create = [](cXKernel* k) {
    k->m_scoreBoard = new cxScoreBoard();
    k->m_scoreBoard->Init();
  };
  scores.destroy = [](cXKernel* k) {
    if (k->m_scoreBoard != nullptr) k->m_scoreBoard->Shutdown();
    delete k->m_scoreBoard;
    k->m_scoreBoard = nullptr;
  };
  kernel->SetComponentFactory(CXKERNEL_FLAG_SCOREBOARD, scores);

  // The ad-service slot: made only under its flag, which the application
  // leaves clear.
  sKernelComponentFactory ads;
  ads.create = [](cXKernel* k) { k->m_advertising = new cAdService(); };
  ads.destroy = [](cXKernel* k) {
    if (k->m_advertising != nullptr) k->m_advertising->Shutdown();
    delete k->m_advertising;
    k->m_advertising = nullptr;
  };
  kernel->SetComponentFactory(CXKERNEL_FLAG_ADVERTISING, ads);

  // Its step is the kernel's once-a-second job on a pool worker.
  sKernelComponentFactory achievements = Plain<cManAchievement, &cXKernel::m_achievements>();
  achievements.periodic = [](cXKernel* k) {
    if (k->m_achievements != nullptr) k->m_achievements->Update();
  };
  kernel->SetComponentFactory(CXKERNEL_FLAG_ACHIEVEMENTS, achievements);

  // The sound manager opens the default device; its step is the kernel's
  // 60 Hz periodic job.
  sKernelComponentFactory sound;
  sound.create = [](cXKernel* k) { k->m_manSound = new cManSound(); };
  sound.destroy = [](cXKernel* k) {
    delete k->m_manSound;
    k->m_manSound = nullptr;
  };
  sound.periodic = [](cXKernel* k) {
    if (k->m_manSound != nullptr) k->m_manSound->Update();
  };
  kernel->SetComponentFactory(CXKERNEL_FLAG_SOUND, sound);
}

void InstallWindowHooks() {
  sWindowHooks hooks = cXWindow::GetHooks();
  hooks.flushRenderStates = [](cXKernel* k) {
    if (cXD3D* d3d = Device(k)) d3d->FlushRenderStates();
  };
  hooks.requestResize = [](cXKernel* k) {
    if (cXD3D* d3d = Device(k)) d3d->RequestResize();
  };
  hooks.setDensityFactor = [](cXKernel* k, float factor) {
    if (cXD3D* d3d = Device(k)) d3d->SetDensityFactor(factor);
  };
  cXWindow::SetHooks(hooks);
}

void InstallInputHooks() {
  // The input's screen transform follows the camera and the render device;
  // gamepad control names come from the language table.
  sControllHooks input = cXControll::GetHooks();
  input.screenRotation = [](cXKernel* k) { return k->m_manCamera != nullptr ? k->m_manCamera->GetRotation() : 0.0f; };
  input.aspectMode = [](cXKernel* k) { return k->m_manCamera != nullptr ? k->m_manCamera->m_aspect2D : 0; };
  input.viewScale = [](cXKernel* k) { return k->m_manCamera != nullptr ? k->m_manCamera->GetViewScale() : 1.0f; };
  input.deviceSize = [](cXKernel* k, int32_t* width, int32_t* height) {
    cXD3D* d3d = Device(k);
    if (d3d == nullptr) return false;
    *width = d3d->GetWidth();
    *height = d3d->GetHeight();
    return true;
  };
  input.vrInputOn = [](cXKernel* k) {
    cXD3D* d3d = Device(k);
    return d3d != nullptr && d3d->GetRenderState(28) != 0;
  };
  input.vrDevices = [](cXKernel* k, std::vector<sVRInputDevice>* out) {
    cXD3D* d3d = Device(k);
    ListInputDevices(d3d != nullptr ? d3d->GetVRDevice() : nullptr, out);
  };
  input.translate = [](const char* key) { return GetCurrentLanguage()->getText(key); };
  cXControll::SetHooks(input);
}

}  // namespace

void RegisterApplicationComponents(cXKernel* kernel) {
  RegisterKernelComponents(kernel);
  // The application's own object (the script's services) lives and dies
  // with the kernel.
  kernel->SetApplication(std::make_unique<cApplication>());
  InstallFileHooks(kernel);
  RegisterDebugOverlay();
  RegisterMeshLineBatch();
  InstallDialogKernelHooks(kernel);
  InstallScoreSource();
  InstallLobbyHooks();
  InstallGameMakers();
  RegisterDeviceComponents(kernel);
  RegisterLateResourceComponents(kernel);
  RegisterServiceComponents(kernel);
  InstallWindowHooks();
  InstallInputHooks();
}

void SetKernelVariableInt(cXKernel* kernel, const char* name, long long value) {
  if (kernel == nullptr || kernel->m_variableTable == nullptr || name == nullptr) return;
  if (cVariable* variable = kernel->m_variableTable->Get(name)) variable->SetInt(static_cast<int32_t>(value));
}

}  // namespace zqv
