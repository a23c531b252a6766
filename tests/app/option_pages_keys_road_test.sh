#!/usr/bin/env bash
# The option pages walked by the arrow keys alone, on the real executable
# through XTest: on each page Up and Down go from row to row and Left and
# Right stay in their row (wrapping at its ends), as the log's key focus
# lines show; each page's texts are measured (at least 12 px high, 4.5:1
# against their background) and its screenshot kept in the folder given.
# Usage: option_pages_keys_road_test.sh <verbose game> <send_close> <key> <shots folder>
set -u
source "$(dirname "$0")/road.sh"
road_begin "$@"

# A walk: pairs of key and the control that must take the focus.
walk() {
  while [ "$#" -ge 2 ]; do
    road_focus "$1" "$2"
    shift 2
  done
}

menu_session_start -d
session_window
road_wait "Key focus [table_demo]"
session_key Return
road_wait "Start [load_demo]"
road_wait "Loaded [load_demo]"
road_wait "Key focus [ingame_button_play]"
walk Down ingame_button_settings Return ingame_options_graphics
road_text_readable options_list 130x22+180+238 "the option list's GRAPHICS"

# Graphics: three rows (three, five and three boxes) over BACK.
walk Return menu_ingame_suboptions_back
road_text_readable graphics_page 180x22+155+200 "the graphics page's row title"
road_text_readable graphics_page 80x22+230+245 "the graphics page's box label"
walk Up switch_mblur Right switch_particle Right switch_glow_opa \
  Up step_switch_lightmap_qua_rate_0 Right step_switch_lightmap_qua_rate_1 Right step_switch_lightmap_qua_rate_2 \
  Right step_switch_lightmap_qua_rate_3 Right step_switch_lightmap_qua_rate_4 Right step_switch_lightmap_qua_rate_0 \
  Up step_switch_texture_qua_rate_0 Left step_switch_texture_qua_rate_2 Down step_switch_lightmap_qua_rate_4 \
  Down switch_particle Down menu_ingame_suboptions_back

# Sound: four rows of five.
walk Escape ingame_options_graphics Down button_volumes Return menu_ingame_suboptions_back
road_shot sound_page
walk Up step_volume_voice_2 Left step_volume_voice_1 Up step_volume_sfx_1 Up step_volume_music_1 \
  Up step_volume_master_1 Down step_volume_music_1 Right step_volume_music_2 Down step_volume_sfx_2 \
  Down step_volume_voice_2 Down menu_ingame_suboptions_back

# Controls: a column of six key buttons over BACK; the key names readable.
walk Escape ingame_options_graphics Down button_volumes Down button_controller Return menu_ingame_suboptions_back
road_text_readable controls_page 70x18+285+383 "the controls page's key name"
walk Up cnt_nudge_up_info Up cnt_nudge_right_info Up cnt_nudge_left_info Up cnt_plunger_info \
  Up cnt_right_flipper_info Up cnt_left_flipper_info Down cnt_right_flipper_info

# Camera: one row of three (FOLLOW, HIGH, LOW); Up from BACK reaches the middle.
walk Escape ingame_options_graphics Down button_volumes Down button_controller Down menu_ingame_suboptions_camera \
  Return menu_ingame_suboptions_back
road_shot camera_page
walk Up step_slider_camnum_1 Left step_slider_camnum_0 Left step_slider_camnum_2 Left step_slider_camnum_1 \
  Down menu_ingame_suboptions_back

# Out: the list's BACK, then the table page's PLAY again.
walk Escape ingame_options_graphics Escape ingame_button_play
menu_session_close
echo "exit code $rc"
exit "$rc"
