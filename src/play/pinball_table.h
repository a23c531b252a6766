// The table play screen, "game": it owns the table object for the whole
// process, fades in when entered, runs the table's frame in timed phases,
// shows achievement pop-ups, notices lost controllers and goes back to the
// menu through a half-second fade to black. Small helpers the table's game
// code needs (digits, result order, board names) live here too.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "draw2d/screen_fade.h"
#include "kernel/event_control.h"
#include "math/matrix.h"
#include "table/table_codes.h"

namespace zqv {

class cXKernel;
class cXWindow;
class cXD3D;
class cManTexture;
class cManAtlasMap;
class cManRenderTarget;
class cManSprite;
class cManCamera;
class cManObject;
class cManShader;
class cManFont;
class cXClock;
class cXControll;
class cVariableTable;
class cManSound;
class cDMD;
class cPlayHud;
class cInGameMenuStep;
class cCommandLineStart;
class cAchievementPopups;
class cVRMenuPanel;
class cAnalogNudge;
class cBackglass;
class cUIRefreshQueue;
class cMessageHold;
class cMenuReturn;
struct sAnalogNudgeTracker;
class cRivovidTable;
class cTexture;
class cRenderTarget;
class cEffectChain;
class cMesh;
class cLineBatch;
class cDialogBase;
class iOptionTarget;
class cSemaphore;
class ArtworkEditorHolder;
class c7Segment;
class cStoreLeaderboards;
class cGameModes;
class cRoomCamera;
class cRoomParticles;
class cScoreBox;
class CSteamNetwork;
class DataStream;
struct sTableCatalogueLists;
struct cSyncLoop;

// The turn state of a network game: each screen's own (`ownNetworkTurn`);
// it points at it, and a test may point it elsewhere.
struct sNetworkTurnState {
  float networkStartDelay = 1.0f;  // seconds before the turn logic runs
  bool networkGameStarted = false;
  int32_t networkReadyCount = 0;  // the owner's count of ready answers
  int32_t networkLastPlayer = -1;
  int32_t networkChunksSent = 0;  // chunks of the current turn already sent
  bool networkWaitForAcks = false;
  bool networkTurnChanged = false;
  bool networkAckSent = false;
  int32_t networkAckCount = 0;  // 105 messages received
};

// One player's column of the results window (classic and 90-second games).
struct sResultPlayer {
  int32_t player = 0;
  int64_t total = 0;
  std::vector<std::string> labels;
  std::vector<std::string> values;
  std::vector<std::string> borders;  // colour texts
};

class c_pinballtable : public iBaseEventEntry {
 public:
  // Leaderboard types run from 0 to this.
  static constexpr int32_t kLastLeaderboardType = 21;
  static constexpr int32_t kPlayers = 4;
  static constexpr int32_t kAchievementLists = 10;

  // Creates the table, the particle worlds and the textures the rooms use.
  explicit c_pinballtable(const char* name);
  // Frees what Exit frees: the program ends without reaching Exit.
  ~c_pinballtable() override;

  // 1 when every component the screen needs is there; changes nothing.
  int Init() override;
  // Fades in from black and gives the key focus to the play button.
  int Enter() override;
  // One frame in timed phases; 0 at once without the components.
  int Update() override;
  // Takes the table down and resets the game state for the next table.
  int Leave() override;
  int OnMessage(const char* text) override;
  // Runs the messages held while the physics step was out; the frame calls
  // it once the step has ended, and so does leaving the screen.
  void RunHeldMessages();
  // Deletes the table and the particle worlds.
  int Exit() override;

  // Runs every queued UI code once, oldest first, also those queued while
  // it runs; a refresh that drains again leaves nothing for this loop.
  void DrainUIRefreshQueue();
  // Empties the queue without running the codes.
  void ClearUIRefreshQueue();
  // Appends a code (any thread).
  void QueueUIRefresh(int32_t code);
  size_t GetUIRefreshCount();

  // Brings one group of in-game controls and settings up to date by code;
  // codes it does not know do nothing. On the loading thread (the load's
  // 134, 56 and 9) it hands dialog and main-thread work over and waits.
  virtual void RefreshUI(int32_t code);
  // The frame's steps: network turns, the in-game menu step, the
  // composition, the command-line start and the backglass
  // drawn into the second window.
  virtual void NextPlayer();
  virtual void UpdateInGameMenu(float frameTime);
  virtual void RenderScreen(float frameTime);
  virtual void StartFromCommandLine(float frameTime);
  virtual void DrawSecondaryDisplay(cSyncLoop& loop);
  // The load's main-thread step: seven new segment items, the score box's
  // meshes by these names and their "mirror_" twins (null without the "dmd"
  // model); done is set to 10000 at the end.
  virtual void CreateSegmentDisplays(const std::vector<std::string>& meshNames, cSemaphore* done);
  // "editorCoinValue" as a saved record into "editorCoinValueSave".
  virtual void SaveEditorCoins();
  // Sets the variables a saved record names; a wrong digest changes nothing.
  virtual void LoadSavedVariables(const std::string& saved);
  virtual int OnGameKindMessage(const char* text);
  virtual int OnControlMessage(const char* text);
  // The online parts these controls reach. Until the store's leaderboards
  // and the local leaderboard store exist, the page has no players and the
  // retries do nothing.
  virtual std::vector<uint64_t> GetLeaderboardPageUsers();
  virtual void RetryTournamentUpload();
  virtual void ClearLocalUploadFlag(const std::string& board);
  // Opens a page of the store's overlay (a user's page when userId is not
  // 0); without the overlay a line is logged instead.
  virtual void OpenStoreOverlay(const char* page, uint64_t userId);
  virtual int OnEndOfGameMessage(const char* text);
  // The names of the achievements in the achievements component's order;
  // none until that component exists.
  virtual std::vector<std::string> GetAchievementNames();
  // The table object's own load (the tests put a stand-in there).
  virtual void LoadTableObject(const std::string& id);

  // --- HUD, segment score box and backglass ---
  // Brings every HUD control up to date (UI code 4).
  void UpdateHud();
  // The table's display, else the one set with SetDisplay.
  cDMD* GetTableDmd() const;

  // The table's flipper hook: during a running, unpaused game a second call
  // in a frame polls the input and refreshes code 17; then code 15 unless
  // the game is a replay (in a network game only on the local player's
  // turn with the HUD shown).
  void OnFlipperCallback();

  // The achievements' unlock callback: records without a store id become
  // pop-ups. Any thread.
  void QueueAchievementPopup(const std::string& storeId, const std::string& displayName);

  // --- table loading ---
  // The fourteen segment panel meshes of the "dmd" model, in order.
  static const std::vector<std::string>& SegmentMeshNames();
  // Turns the table object into the table of that id in attract mode, on
  // the calling thread (the loading worker): HUD fonts, achievement lists,
  // the previous table torn down, the load, the game kind's controls, the
  // UI codes queued, the attract events and the kind's start message. The
  // steps that own GPU resources run on the main thread while it waits.
  void LoadTable(const std::string& id);

  // --- room, light and control options ---
  // The option codes the refresher does not take itself: the camera
  // preview (11), the room views (58-73), the slider looks (74-78), the
  // table's options and the codes that change nothing. False for any other
  // code.
  bool RefreshOptionCode(int32_t code);
  // The table's options land here instead of the table when set (not owned).
  iOptionTarget* optionTarget = nullptr;

  // --- camera paths and touch picking ---
  // Appends the keys of path + ".dat" to the camera's track (the caller
  // empties the track and picks the mode). Returns 0.
  int32_t LoadCameraPath(const char* path);
  // The point of the plane y = height under touch 0 (no touch: the screen's
  // top left); a ray parallel to the plane leaves the outputs.
  void TouchToTablePlane(float* x, float* z, float height);
  // The preview, room view and camera window state and the pick matrices.
  cRoomCamera& GetRoomCamera() { return *m_roomCamera; }

  // A binding's name into a button's two labels or a text control; the Add
  // forms put it on a new line under what the label shows.
  void SetKeyLabel(const char* control, int32_t key);
  void AddKeyLabel(const char* control, int32_t key);
  void SetGamepadLabel(const char* control, int32_t button);
  void AddGamepadLabel(const char* control, int32_t button);
  // One dust mote at most while fewer than 140 float (with
  // "options_particle" on, the dust then moves); the effect particles
  // always move.
  void UpdateDustParticles();

  // --- kinds of game, missions and results ---
  // The board type of the running kind of game (0..21).
  int32_t GetLeaderboardType();
  // The score the display keeps for a ball (0: the total).
  virtual int64_t GetResultBallScore(int32_t ball);
  // The leaderboards' side of the results: both bests are 0 and nothing is
  // stored until the leaderboard store exists.
  virtual int64_t GetLocalBestScore();
  virtual bool SubmitLocalScore(const std::string& board, int64_t score);

  // --- campaign and tuning shop ---
  // The campaign record of this stage text and the current variables into
  // "stagelockedsave" (memory only; "CampaignSave" writes the settings file).
  void SaveCampaign(const std::string& stages);
  // A saved campaign text (ignored up to 32 characters) sets the variables
  // its record names; a wrong digest changes nothing.
  void LoadCampaignSave(const std::string& saved);
  // Completes the stage: its links opened, the coins and extra rewards, the
  // record and the map. A stage outside 0..167 does nothing.
  void UpdateCampaignRewards(int32_t stage);
  // Every stage's button, lock and label by its state, the coins, the level
  // and the tuning labels.
  void UpdateCampaignMap(const std::string& stages);
  // Appends the links of "links_1.xml" to the campaign's links.
  void ReadCampaignLinks();
  // By the stage's character of "stagelocked": '1' locked; state 0 open,
  // 1 locked, 2 completed.
  bool IsStageLocked(int32_t stage);
  int32_t GetStageState(int32_t stage);
  // The table's nudge (tests record it).
  virtual void NudgeTable(const VECTOR3& force);
  // Raises the achievement to 100 %; unknown names (all, until the
  // achievements component exists) are skipped.
  virtual void GrantAchievement(const char* name);

  cScreenFade& GetFade() { return fade; }

  // A display (not owned; null: none) the HUD, the backglass and the results
  // read when the table has none of its own.
  void SetDisplay(cDMD* display) { m_display = display; }
  cDMD* GetDisplay() const { return m_display; }

  // (value / 10^position) mod 10 with signed division, so a negative value
  // gives 0 to -9; a position outside 0..10 gives 0.
  static int8_t DecimalDigit(int64_t value, int32_t position);
  // Highest total first.
  static bool CompareTotals(const sResultPlayer& a, const sResultPlayer& b);

  // The catalogue title of the table being played, else its id.
  std::string GetTableTitle() const;
  // The board the scores of a leaderboard type go to for the current table;
  // a type outside 0..21 gives the title and " - " alone.
  std::string GetLeaderboardDisplayName(int32_t type) const;
  // The translated name of the type; empty outside 0..21.
  static std::string GetLeaderboardNameKey(int32_t type);

  // Counts the flipper hook's calls in the current frame; the in-game menu
  // step sets it to 0 before the keys are read.
  int32_t flipperCallCount = 0;

  // The table view's shift beside the open menu panel, in normalised device
  // coordinates (x right, y up); the composition moves the projection by it.
  float menuOffset[2] = {0.0f, 0.0f};
  // 1 while the in-game menu is open; the UI refresher sets and clears it.
  uint8_t menuOpen = 0;
  // How far the menu blur has faded in, 0..1.
  float menuBlurAmount = 0.0f;
  // The HUD and the in-game menu step, each with the state it keeps.
  const cPlayHud& GetHud() const { return *m_hud; }
  const cInGameMenuStep& GetMenuStep() const { return *m_menuStep; }
  // The achievement pop-ups' queue.
  cAchievementPopups& GetAchievementPopups() { return *m_popups; }
  // The store controllers' analog nudge trackers.
  cAnalogNudge& GetAnalogNudge() { return *m_analogNudge; }
  // The network game's turns: the screen's own state unless a test points
  // it elsewhere; the component a test attaches (AttachNetwork registers
  // the message handler).
  sNetworkTurnState* networkTurn = &ownNetworkTurn;
  CSteamNetwork* network = nullptr;
  void AttachNetwork(CSteamNetwork* component);
  // The record's finished chunks not yet sent; final: also the last,
  // partial one.
  void SendRecordChunks(bool final);
  // The local store's upload state of the game's board (flag 0x04): 0
  // nothing pending, 1 uploading, 2 failed; the results window waits on it.
  int32_t GetUploadState();
  void WaitForResultUpload();

  // The VR menu panel, after the table in every scene draw while VR renders:
  // the dialog target on the panel, the controllers, the laser of the
  // controller that holds it (pointer input where it meets an opaque texel
  // of the dialogs) and the menu button.
  void UpdateVRMenuPanel();
  // Its body in the table's world, at the frame's safe point.
  void PlaceVRMenuPanel();
  // The VR menu panel with its entry, item and state, its laser beams and
  // the dialog target it shows.
  cVRMenuPanel& GetVRMenuPanel() { return *m_vrMenuPanel; }
  // The table scene into the current target: the table's render pass
  // (tests put a scene of their own here).
  virtual void RenderTableScene();
  // The scene capture's sample count by "options_MSAA".
  static int32_t CaptureSamples(int32_t msaa);

  // --- kernel components, copied by the constructor (not owned) ---
  cXWindow* window = nullptr;
  cXD3D* device = nullptr;
  cManTexture* textures = nullptr;
  cManAtlasMap* atlases = nullptr;
  cManSprite* sprites = nullptr;
  cManCamera* camera = nullptr;
  cManObject* objects = nullptr;
  cManShader* shaders = nullptr;
  cXClock* clock = nullptr;
  cXControll* input = nullptr;
  cVariableTable* variables = nullptr;
  cManSound* sound = nullptr;

  // --- the screen's own ---
  std::unique_ptr<cRivovidTable> table;
  // The room's dust and the effects.
  cRoomParticles& GetParticles() { return *m_particles; }
  cScreenFade fade;
  // The segment score box's items and meshes.
  cScoreBox& GetScoreBox() { return *m_scoreBox; }
  cEffectChain* glowEffects = nullptr;
  std::string tableId;
  // The catalogue lists the HUD reads (digit counts, GTB tables); null: the game's.
  const sTableCatalogueLists* hudLists = nullptr;
  int32_t menuDevicePrefer = 0;
  // The kind of game that runs: its flags and the minigame's id.
  cGameModes& GetModes() { return *m_modes; }
  const cGameModes& GetModes() const { return *m_modes; }
  uint8_t tableLoaded = 0;
  uint8_t refreshAfterFrame = 0;
  std::array<int32_t, kPlayers> hudCounters{};
  std::array<std::string, kPlayers> playerName;
  std::array<std::vector<std::string>, kAchievementLists> modeAchievements;
  // The store's leaderboard objects, owned: the constructor makes them,
  // Exit and the destructor free them; a step that finds one null skips.
  cStoreLeaderboards& GetLeaderboards() { return *m_leaderboards; }
  ArtworkEditorHolder* artworkEditor = nullptr;
  // The table's artwork render hooks (set by "init_artwork"); the two
  // integers are ignored, and nothing runs unless the editor is open.
  void OnArtworkLayersHook(int32_t, int32_t);
  void OnArtworkCoverHook(int32_t, int32_t);
  iBaseEventEntry* minigame = nullptr;  // owned while it runs
  cRenderTarget* gameRenderTarget = nullptr;
  cEffectChain* menuBlurEffects = nullptr;

 private:
  // The minigame's cabinet artwork, the campaign's messages (always 1):
  // steps of other parts that the load and the messages call.
  virtual void LoadMinigameArtwork();
  virtual int OnCampaignMessage(const char* text);
  // The cabinet head into the current window and target.
  void RenderBackglass();
  void ClearAchievementCallback();
  // The tables whose play time can earn a bonus ball.
  bool HasGameTimeBonus() const;
  // Sets up mission n of table id: on the loaded table its game starts at
  // once (not in the story), another table is loaded through "loading".
  void LoadMissionInfo(const std::string& id, int32_t mission);
  virtual int64_t GetGlobalBestScore();
  // The frame's step with the clock's time; in a campaign game the force is
  // weighted by "tuning7value" (level 0: no nudge).
  void ApplyAnalogNudge(sAnalogNudgeTracker& tracker, VECTOR3& input);
  // The tuning button pressed last ("tuning1".."tuning8"), for the purchase.
  std::string selectedTuning;
  sNetworkTurnState ownNetworkTurn;
  // One in-game message of a lobby member (types 11, 100-105).
  void OnNetworkMessage(uint64_t sender, DataStream& message, bool viaPeerToPeer);
  // The dialog target's texel at (u, v) in 0..1, 0xAABBGGRR.
  virtual uint32_t ReadDialogTexel(float u, float v);
  // The chain's scene and the motion blur's velocity image.
  void DrawScene(float* viewProjection);
  void DrawVelocity();
  cManRenderTarget* renderTargets = nullptr;
  cManFont* fonts = nullptr;
  // The minigame view's markers were looked for and missing (logged once).
  uint8_t minigameViewMissing = 0;
  std::array<int32_t, kPlayers> playerBallScore{};

  friend class cPlayHud;
  friend class cInGameMenuStep;
  friend class cVRMenuPanel;
  friend class cUIRefresher;
  friend class cGameResults;
  friend class cControlMessages;
  friend class cGameKinds;
  friend class cCampaign;
  friend class cScreenComposition;
  friend class cFrameSteps;
  friend class cTableLoadSteps;
  friend class cRoomOptions;
  friend class cNetworkTurns;
  friend class cMinigameView;
  friend class cMessageGroups;
  friend class cMessageHold;

  bool HasFrameComponents() const;
  // Deletes what the screen owns for the process' life.
  void FreeOwned();
  // The local player's position in a network game; -1 without a lobby.
  virtual int32_t GetLocalPlayerIndex();

  // The message handler proper, on the thread it must run on.
  int HandleMessage(const char* text);

  cDMD* m_display = nullptr;
  std::unique_ptr<cPlayHud> m_hud;
  std::unique_ptr<cInGameMenuStep> m_menuStep;
  std::unique_ptr<cCommandLineStart> m_commandLineStart;
  std::unique_ptr<cAchievementPopups> m_popups;
  std::unique_ptr<cVRMenuPanel> m_vrMenuPanel;
  std::unique_ptr<cAnalogNudge> m_analogNudge;
  std::unique_ptr<cBackglass> m_backglass;
  std::unique_ptr<cUIRefreshQueue> m_uiRefreshQueue;
  // Where messages run, and those held while the physics step is out.
  std::unique_ptr<cMessageHold> m_messageHold;
  // "EVENT_BACK_TO_MENU"'s fade and the token the workers and handlers check.
  std::unique_ptr<cMenuReturn> m_menuReturn;
  std::unique_ptr<cStoreLeaderboards> m_leaderboards;
  std::unique_ptr<cGameModes> m_modes;
  std::unique_ptr<cRoomCamera> m_roomCamera;
  std::unique_ptr<cRoomParticles> m_particles;
  std::unique_ptr<cScoreBox> m_scoreBox;

  size_t m_lastGamepadCount = 0;
  size_t m_lastStoreControllerCount = 0;
};

// Replaces the texture's image in place by the image of that name in the
// texture's own folder, so every user shows the new one; nothing when either
// is missing.
void ReloadTextureImage(cTexture* texture, const char* imageName);

// The typed lookups of the play screen's code: the control of that name
// when it is of that kind, else null.
cDialogBase* FindDialogGrid(const char* name);
cDialogBase* FindDialogScrollbar(const char* name);
cDialogBase* FindDialogJoystick(const char* name);

}  // namespace zqv
