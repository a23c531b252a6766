// The numbered codes that pass between the play screen and the table: the
// table's actions, the ids its settings are read back by, and the play
// screen's UI refresh codes. Every number is fixed: scripts, saved options
// and peers send them as plain integers.
#pragma once

#include <cstdint>

namespace zqv {

// cRivovidTable::onAction codes. A code without an effect only marks its
// action slot (the fresh-press test of toggles reads the slots).
enum eTableAction : int32_t {
  TABLE_ACTION_PLUNGER = 0,                         // marks the plunger key held
  TABLE_ACTION_LEFT_FLIPPER = 1,                    // left flipper key
  TABLE_ACTION_RIGHT_FLIPPER = 2,                   // right flipper key
  TABLE_ACTION_PHYSICS_DEBUG_VIEW = 3,              // physics debug view on when value != 0
  TABLE_ACTION_DEBUG_VIEW_MODE = 4,                 // mesh debug view mode 0..4
  TABLE_ACTION_PHYSICS_ENABLED = 5,                 // physics stepping on/off, -1 toggles
  TABLE_ACTION_CAMERA = 6,                          // camera index; -1 next, -2 previous
  TABLE_ACTION_KEEP_FOLLOW_SPEED = 7,               // camera follow flag, -1 toggles
  TABLE_ACTION_RELOAD_CAMERA = 8,                   // re-reads the table camera file
  TABLE_ACTION_NEW_GAME = 9,                        // 0 new game, 3 mission start, 1 game over
  TABLE_ACTION_CABINET_VIEW = 10,                   // off-screen cabinet view, -1 toggles
  TABLE_ACTION_LIGHTMAP_REQUEST = 11,               // the next light pass runs in full
  TABLE_ACTION_FOLLOW_PATH_TARGET = 12,             // the camera follows its path target
  TABLE_ACTION_MATERIAL_VARIANT = 13,               // material variant (simulation option)
  TABLE_ACTION_FLICKER_CHANCE = 14,                 // lamp flicker chance
  TABLE_ACTION_AFTERGLOW = 15,                      // accepted; the lamps keep their timing
  TABLE_ACTION_NUDGE_UP = 16,                       // nudge along +z
  TABLE_ACTION_NUDGE_DOWN = 17,                     // nudge along -z
  TABLE_ACTION_NUDGE_LEFT = 18,                     // nudge along -x
  TABLE_ACTION_NUDGE_RIGHT = 19,                    // nudge along +x
  TABLE_ACTION_LAUNCH_BALL = 20,                    // script event "LAUNCH_NEW_BALL"
  TABLE_ACTION_LOST_BALL_WINDOW = 21,               // opens the manual ball-out window
  TABLE_ACTION_USED_TABLE = 22,                     // worn-table level
  TABLE_ACTION_PLAYFIELD_DIRT = 23,                 // lamp lightmap dirt, value / 100
  TABLE_ACTION_BACKGLASS = 24,                      // backglass setting
  TABLE_ACTION_RESERVED_25 = 25,                    // no effect is given to it: only marks its slot
  TABLE_ACTION_MIRROR = 26,                         // mirror setting 0..2
  TABLE_ACTION_LIGHT_FORCE = 27,                    // lamp lightmap light force, value / 100
  TABLE_ACTION_SKIP_BONUS = 28,                     // jumps the display past the bonus count
  TABLE_ACTION_FREE_BALLS = 29,                     // only marks its slot; as an info id, the free balls
  TABLE_ACTION_TILT_INPUT_0 = 30,                   // first tilt input flag
  TABLE_ACTION_TILT_INPUT_1 = 31,                   // second tilt input flag
  TABLE_ACTION_TILT_INPUT_2 = 32,                   // third tilt input flag
  TABLE_ACTION_INVERT_NUDGE = 33,                   // nudges mirrored when value != 0
  TABLE_ACTION_REFLECTION_MODE = 34,                // playfield reflection mode
  TABLE_ACTION_REFLECTION_OPACITY = 35,             // reflection opacity, value / 100
  TABLE_ACTION_BACKGROUND_REFLECTION = 36,          // background reflection on/off
  TABLE_ACTION_BACKGROUND_REFLECTION_OPACITY = 37,  // background reflection opacity, value / 100
  TABLE_ACTION_REFLECTION_QUALITY = 38,             // reflection quality
  TABLE_ACTION_TILT_SENSITIVITY = 39,               // tilt sensitivity flag
  TABLE_ACTION_RESERVED_40 = 40,                    // no effect is given to it: only marks its slot
  TABLE_ACTION_MULTI_CAMERA_COUNT = 41,             // multiball camera count
  TABLE_ACTION_LED_MODE = 42,                       // LED mode
  TABLE_ACTION_LED_RED = 43,                        // LED colour, red 0..255
  TABLE_ACTION_LED_GREEN = 44,                      // LED colour, green 0..255
  TABLE_ACTION_LED_BLUE = 45,                       // LED colour, blue 0..255
  TABLE_ACTION_GLOW_SMALL = 46,                     // small glow lamps
  TABLE_ACTION_GLOW_SMALL_BALLS = 47,               // small glow on the balls
  TABLE_ACTION_SIDEWALL_REFLECTION = 48,            // side wall reflection
  TABLE_ACTION_DYNAMIC_LIGHT = 49,                  // dynamic light shaders
  TABLE_ACTION_RUN_STATE = 50,                      // 0 running, 1 and 2 paused by overlays
  TABLE_ACTION_LIGHTMAP_REFRESH_RATE = 51,          // the light pass runs every value-th frame
  TABLE_ACTION_RAYTRACE = 52,                       // ray-traced lighting mode
  TABLE_ACTION_RUMBLE = 53,                         // vibration: bit 0 gamepad, bit 1 store input
  TABLE_ACTION_MISSION = 54,                        // mission number of the next new game
  TABLE_ACTION_CABINET_MODE = 55,                   // cabinet mode on when value != 0
  TABLE_ACTION_CABINET_PERSPECTIVE = 56,            // cabinet perspective, value / 255
  TABLE_ACTION_CABINET_PERSPECTIVE_ROTATE = 57,     // cabinet perspective turn, value / 255
  TABLE_ACTION_RESERVED_58 = 58,                    // no effect is given to it: only marks its slot
  TABLE_ACTION_DYNAMIC_REFLECTION = 59,             // dynamic reflection shaders
  TABLE_ACTION_RAIN_MODE = 60,                      // rain on the glass
  TABLE_ACTION_RAIN_LEVEL = 61,                     // rain strength
  TABLE_ACTION_TIME_SCALE = 62,                     // physics time scale, value / 1000
  TABLE_ACTION_REPLAY_PLAY = 63,                    // plays the stored replay
  TABLE_ACTION_REPLAY_STOP = 64,                    // stops recording or playing
  TABLE_ACTION_REPLAY_RECORD = 65,                  // records from frame 0
  TABLE_ACTION_REPLAY_LIVE = 66,                    // live play without recording
  TABLE_ACTION_REPLAY_LENGTH = 67,                  // only marks its slot; as an info id, the replay length
  TABLE_ACTION_REPLAY_POSITION = 68,                // only marks its slot; as an info id, the replay frame
  TABLE_ACTION_REPLAY_SPEED = 69,                   // replay speed 1, 2 or 4
  TABLE_ACTION_OPTIONS_PAGE = 70,                   // options preview: 0 none, 1 ball, 2 camera
  TABLE_ACTION_PREVIEW_BALL_X = 71,                 // preview ball x, value / 100
  TABLE_ACTION_PREVIEW_BALL_Z = 72,                 // preview ball z, value / 100
  TABLE_ACTION_MATERIAL_TUNING = 73,                // material tuning value
  TABLE_ACTION_MATERIALS_CHANGED = 74,              // materials applied again next frame
  TABLE_ACTION_BACKGROUND = 75,                     // room background mode
  TABLE_ACTION_WIREFRAME = 76,                      // wireframe scene when value != 0
  TABLE_ACTION_FIRE_BALL = 77,                      // ball kind entry 0: the fire ball
  TABLE_ACTION_DISCO_BALL = 78,                     // ball kind entry 1: disco ball meshes
  TABLE_ACTION_CRYSTAL_BALL = 79,                   // ball kind entry 2: crystal ball meshes
  TABLE_ACTION_LED_BALL = 80,                       // ball kind entry 3: LED ball meshes
  TABLE_ACTION_SHAKE_CAMERA = 81,                   // starts a camera shake
  TABLE_ACTION_BALL_SKIN = 82,                      // ball skin choice
  TABLE_ACTION_RIGHT_FLIPPER_TAP = 83,              // a right flipper tap for the rules
  TABLE_ACTION_COUNT = 84,
};

// cRivovidTable::getInfo ids; most read back the setting of the action of
// the same number. Any other id reads -1.
enum eTableInfo : int32_t {
  TABLE_INFO_PHYSICS_DEBUG_VIEW = TABLE_ACTION_PHYSICS_DEBUG_VIEW,
  TABLE_INFO_DEBUG_VIEW_MODE = TABLE_ACTION_DEBUG_VIEW_MODE,
  TABLE_INFO_PHYSICS_ENABLED = TABLE_ACTION_PHYSICS_ENABLED,
  TABLE_INFO_CAMERA = TABLE_ACTION_CAMERA,
  TABLE_INFO_GAME_STARTED = TABLE_ACTION_NEW_GAME,  // non-zero while a game runs
  TABLE_INFO_CABINET_VIEW = TABLE_ACTION_CABINET_VIEW,
  TABLE_INFO_LOST_BALL_COUNTDOWN = TABLE_ACTION_LOST_BALL_WINDOW,  // seconds left, -1 when closed
  TABLE_INFO_MIRROR = TABLE_ACTION_MIRROR,
  TABLE_INFO_FREE_BALLS = TABLE_ACTION_FREE_BALLS,  // balls whose "ball_usage" is 0
  TABLE_INFO_TILT_INPUT_0 = TABLE_ACTION_TILT_INPUT_0,
  TABLE_INFO_TILT_INPUT_1 = TABLE_ACTION_TILT_INPUT_1,
  TABLE_INFO_TILT_INPUT_2 = TABLE_ACTION_TILT_INPUT_2,
  TABLE_INFO_INVERT_NUDGE = TABLE_ACTION_INVERT_NUDGE,
  TABLE_INFO_REFLECTION_MODE = TABLE_ACTION_REFLECTION_MODE,
  TABLE_INFO_REFLECTION_OPACITY = TABLE_ACTION_REFLECTION_OPACITY,  // x 100
  TABLE_INFO_BACKGROUND_REFLECTION = TABLE_ACTION_BACKGROUND_REFLECTION,
  TABLE_INFO_BACKGROUND_REFLECTION_OPACITY = TABLE_ACTION_BACKGROUND_REFLECTION_OPACITY,  // x 100
  TABLE_INFO_REFLECTION_QUALITY = TABLE_ACTION_REFLECTION_QUALITY,
  TABLE_INFO_MULTI_CAMERA_COUNT = TABLE_ACTION_MULTI_CAMERA_COUNT,
  TABLE_INFO_DYNAMIC_LIGHT = TABLE_ACTION_DYNAMIC_LIGHT,
  TABLE_INFO_RUN_STATE = TABLE_ACTION_RUN_STATE,  // non-zero while paused
  TABLE_INFO_LIGHTMAP_REFRESH_RATE = TABLE_ACTION_LIGHTMAP_REFRESH_RATE,
  TABLE_INFO_RUMBLE = TABLE_ACTION_RUMBLE,
  TABLE_INFO_MISSION = TABLE_ACTION_MISSION,
  TABLE_INFO_CABINET_MODE = TABLE_ACTION_CABINET_MODE,
  TABLE_INFO_CABINET_PERSPECTIVE = TABLE_ACTION_CABINET_PERSPECTIVE,                // x 255
  TABLE_INFO_CABINET_PERSPECTIVE_ROTATE = TABLE_ACTION_CABINET_PERSPECTIVE_ROTATE,  // x 255
  TABLE_INFO_DYNAMIC_REFLECTION = TABLE_ACTION_DYNAMIC_REFLECTION,
  TABLE_INFO_TIME_SCALE = TABLE_ACTION_TIME_SCALE,            // x 1000
  TABLE_INFO_REPLAY_LENGTH = TABLE_ACTION_REPLAY_LENGTH,      // frames recorded
  TABLE_INFO_REPLAY_POSITION = TABLE_ACTION_REPLAY_POSITION,  // the replay's current frame
  TABLE_INFO_BACKGROUND = TABLE_ACTION_BACKGROUND,
  TABLE_INFO_WIREFRAME = TABLE_ACTION_WIREFRAME,
  TABLE_INFO_FIRE_BALL = TABLE_ACTION_FIRE_BALL,
  TABLE_INFO_DISCO_BALL = TABLE_ACTION_DISCO_BALL,
  TABLE_INFO_CRYSTAL_BALL = TABLE_ACTION_CRYSTAL_BALL,
  TABLE_INFO_LED_BALL = TABLE_ACTION_LED_BALL,
  TABLE_INFO_BALL_SKIN = TABLE_ACTION_BALL_SKIN,
  TABLE_INFO_COUNT = TABLE_ACTION_COUNT,  // every id is below this
};

// c_pinballtable::RefreshUI / QueueUIRefresh codes. "Quiet" codes change
// nothing by themselves: the pages queue them and the values they stand
// for are read where they are used.
enum eUIRefresh : int32_t {
  UI_REFRESH_PAGE_BACK = 0,               // a page left by its back button; quiet
  UI_REFRESH_LOAD_SPECIAL_GAME = 1,       // load done, a game kind or a mission
  UI_REFRESH_MINIGAME = 2,                // load done for a minigame; the minigame frame
  UI_REFRESH_DUST = 3,                    // dust particles
  UI_REFRESH_HUD = 4,                     // the in-game HUD
  UI_REFRESH_LOAD_STANDARD = 5,           // load done, a standard game
  UI_REFRESH_FRAME_START = 6,             // first of the menu step's codes every frame; no effect given: quiet
  UI_REFRESH_FREE_CAMERA = 7,             // free camera opened; quiet
  UI_REFRESH_FRAME_AFTER_HUD = 8,         // queued every frame after the HUD's; no effect given: quiet
  UI_REFRESH_NEW_GAME = 9,                // a new game from the game settings
  UI_REFRESH_CAMERA_WINDOW = 10,          // a camera window opened; quiet
  UI_REFRESH_CAMERA_PREVIEW = 11,         // the camera page previews its camera
  UI_REFRESH_SETTINGS_PAGE = 14,          // a settings page opened; quiet
  UI_REFRESH_PLAYER_INPUT = 15,           // held keys and buttons to table actions
  UI_REFRESH_MINIGAME_PLAY = 16,          // minigame play step
  UI_REFRESH_ANALOG_NUDGE = 17,           // analog nudges of a running game
  UI_REFRESH_ATTRACT_COUNTDOWN = 18,      // attract countdown running; quiet
  UI_REFRESH_GAME_TIME_INFO_CLOSED = 23,  // game time window closed; quiet
  UI_REFRESH_BACK_KEY = 24,               // the menu key steps back
  UI_REFRESH_OPEN_MENU = 25,              // opens the in-game menu
  UI_REFRESH_CLOSE_MENU = 26,             // closes the in-game menu
  UI_REFRESH_CALL_HELP = 27,              // help asked for; quiet
  UI_REFRESH_CAMERA_PAGE = 29,            // camera page shown; quiet
  UI_REFRESH_MENU_OPENED = 30,            // queued when the menu opens; quiet
  UI_REFRESH_ACHIEVEMENT_LIST = 31,       // achievement list; quiet
  UI_REFRESH_ACHIEVEMENT_LIST_BACK = 33,  // achievement list, ten back; quiet
  UI_REFRESH_ACHIEVEMENT_LIST_ON = 34,    // achievement list, ten on; quiet
  UI_REFRESH_ACHIEVEMENTS = 35,           // achievement page; quiet
  UI_REFRESH_ACHIEVEMENTS_OPENED = 36,    // achievement page opened; quiet
  UI_REFRESH_ACHIEVEMENTS_BACK = 37,      // achievement page, ten back; quiet
  UI_REFRESH_ACHIEVEMENTS_ON = 38,        // achievement page, ten on; quiet
  UI_REFRESH_BALLS = 39,                  // ball count option; quiet
  UI_REFRESH_LEADERBOARD_TYPE = 40,       // leaderboard type from its radio panel
  UI_REFRESH_LEADERBOARD_AROUND_ME = 41,  // leaderboard around the player
  UI_REFRESH_LEADERBOARD_GLOBAL = 42,     // global leaderboard
  UI_REFRESH_LEADERBOARD_FIND = 43,       // downloads the leaderboard page
  UI_REFRESH_LEADERBOARD_OPENED = 44,     // leaderboard page opened; quiet
  UI_REFRESH_GAME_RESULT = 45,            // game result continued; quiet
  UI_REFRESH_LEADERBOARD_PREVIOUS = 46,   // leaderboard page before
  UI_REFRESH_LEADERBOARD_NEXT = 47,       // leaderboard page after
  UI_REFRESH_LEADERBOARD_RESET = 48,      // leaderboard view reset
  UI_REFRESH_DEFAULT_GAMEPAD = 49,        // default gamepad bindings
  UI_REFRESH_DEFAULT_KEYBOARD = 50,       // default keyboard bindings
  UI_REFRESH_CAMERA_MENU = 52,            // camera menu opened; quiet
  UI_REFRESH_FRAME_END = 53,              // last of the menu step's codes every frame; no effect given: quiet
  UI_REFRESH_RECENTRE_VR = 54,            // recentres the VR view
  UI_REFRESH_STORY_MISSION = 55,          // starts the story's mission
  UI_REFRESH_TABLE_STARTED = 56,          // run once the table is set up; quiet
  UI_REFRESH_TABLE_LOADED = 57,           // queued at the end of the load; quiet
  UI_REFRESH_ROOM_VIEW_FIRST = 58,        // 58..73: the room camera at an option's view
  UI_REFRESH_ROOM_VIEW_LAST = 73,
  UI_REFRESH_SLIDER_LOOK_FIRST = 74,  // 74..78: the slider atlas to load
  UI_REFRESH_SLIDER_LOOK_LAST = 78,
  UI_REFRESH_OPTIONS_FROM_GAME = 79,       // opens the in-game options
  UI_REFRESH_OPTIONS_FIRST = 81,           // 81..148: the option codes, all queued by the load
  UI_REFRESH_ANISOTROPY = 81,              // quiet
  UI_REFRESH_BACKGROUND_OPTIONS = 82,      // background, rain and backglass
  UI_REFRESH_REFLECTION = 83,              // background and reflection mode
  UI_REFRESH_BACKGROUND_REFLECTION = 84,   // background reflection and its opacity
  UI_REFRESH_ROOM = 85,                    // the room's cube map
  UI_REFRESH_FLIPPER_COLOUR = 86,          // quiet
  UI_REFRESH_DMD_COLOUR = 87,              // display hue
  UI_REFRESH_RUBBER_COLOUR = 88,           // quiet
  UI_REFRESH_GLASS = 89,                   // glass and mirror
  UI_REFRESH_BALL_COLOUR = 90,             // ball skin
  UI_REFRESH_BALL_TYPE = 91,               // special ball
  UI_REFRESH_DYNAMIC_LIGHT = 92,           // dynamic light
  UI_REFRESH_DYNAMIC_REFLECTION = 93,      // dynamic reflection
  UI_REFRESH_USED_TABLE = 94,              // worn table and playfield dirt
  UI_REFRESH_RAIN = 95,                    // rain
  UI_REFRESH_POST_EFFECTS = 96,            // the post-effect chain
  UI_REFRESH_REFLECTION_OPACITY = 97,      // reflection opacity
  UI_REFRESH_REFLECTION_QUALITY = 98,      // reflection quality
  UI_REFRESH_GLASS_LOOK = 99,              // quiet
  UI_REFRESH_GLOW_SMALL = 100,             // small glow lamps
  UI_REFRESH_GLOW_SMALL_BALLS = 101,       // small glow on the balls
  UI_REFRESH_SIDEWALL_REFLECTION = 102,    // side wall reflection
  UI_REFRESH_BACKGROUND_TYPE = 103,        // quiet
  UI_REFRESH_FLASHING = 104,               // lamp flicker
  UI_REFRESH_AFTERGLOW = 105,              // lamp afterglow
  UI_REFRESH_LIGHTMAP = 106,               // quiet
  UI_REFRESH_RAYTRACE = 107,               // ray tracing
  UI_REFRESH_LIGHTMAP_REFRESH_RATE = 108,  // light pass rate
  UI_REFRESH_LIGHTMAP_QUALITY = 109,       // lightmap size
  UI_REFRESH_LED = 110,                    // LED mode and colour
  UI_REFRESH_LIGHT_COLOURING = 111,        // quiet
  UI_REFRESH_LIGHTMAP_FORCE = 112,         // light force
  UI_REFRESH_LIGHT = 113,                  // quiet
  UI_REFRESH_TEXTURE_QUALITY = 114,        // texture quality
  UI_REFRESH_SIMULATION_FIRST = 115,       // 115..126: the physics options
  UI_REFRESH_DEGREE = 115,
  UI_REFRESH_FLIPPER_FORCE = 116,
  UI_REFRESH_GUMMY = 117,
  UI_REFRESH_FRICTION = 118,
  UI_REFRESH_BALL_SPEED = 119,
  UI_REFRESH_SIMULATION_GROUP_ONLY = 120,  // no slider: queued only with the whole physics group
  UI_REFRESH_BUMPER = 121,
  UI_REFRESH_LOWER_BUMPER = 122,
  UI_REFRESH_GAP = 123,
  UI_REFRESH_SLINGSHOT = 124,
  UI_REFRESH_TILT_SENSITIVITY = 125,
  UI_REFRESH_NUDGE_FORCE = 126,
  UI_REFRESH_SIMULATION_LAST = 126,
  UI_REFRESH_RUMBLE = 127,            // vibration
  UI_REFRESH_TILT = 128,              // tilt inputs
  UI_REFRESH_MULTI_CAMERA = 132,      // multiball cameras
  UI_REFRESH_FLIPPER_TAP_PASS = 133,  // quiet
  UI_REFRESH_VOLUMES = 134,           // sound volumes
  UI_REFRESH_CABINET = 135,           // cabinet mode and perspective
  UI_REFRESH_VR_VIEW = 136,           // VR view options
  UI_REFRESH_AFTER_FRAME = 137,       // run after a frame that asked for it; quiet
  UI_REFRESH_REPLAY_SPEED = 138,      // replay speed
  UI_REFRESH_ROOM_TYPE = 139,         // quiet
  UI_REFRESH_QUICK_BACKGROUND = 140,  // quiet
  UI_REFRESH_ENV_DECORATION = 141,    // 141..148: the room's items; quiet
  UI_REFRESH_ENV_FLOOR = 142,
  UI_REFRESH_ENV_WALLS = 143,
  UI_REFRESH_ENV_COUCHES = 144,
  UI_REFRESH_ENV_PILLOWS = 145,
  UI_REFRESH_ENV_PICTURES = 146,
  UI_REFRESH_ENV_CARPET = 147,
  UI_REFRESH_ENV_COMODE = 148,
  UI_REFRESH_OPTIONS_LAST = 148,
  UI_REFRESH_COUNT = 149,  // every code is below this
};

}  // namespace zqv
