#!/usr/bin/env bash
# Every table of the catalogue from the main menu, by keys alone on the real
# executable: the demo table's figures twin and the artwork table each
# from their own button, each table page titled with its own catalogue
# title (screenshots kept in the folder given); back to the menu by the
# back key, and out through EXIT below the minigame buttons (the middle
# column: ARTWORK, FLY, EXIT).
# Usage: menu_tables_road_test.sh <verbose game> <send_close> <key> <shots folder>
set -u
source "$(dirname "$0")/road.sh"
road_begin "$@"

menu_session_start -d
session_window
road_wait "Key focus [table_demo]"
road_focus Down table_demofig
session_key Return
road_wait "Loaded [load_demofig]"
road_wait "Table name [Figures Demo Table]"
road_shot figures_table_page
road_focus Escape table_demo

road_focus Down table_demofig
road_focus Down table_artwork
session_key Return
road_wait "Loaded [load_artwork]"
road_wait "Table name [Artwork Table]"
road_shot artwork_table_page
road_focus Escape table_demo

road_focus Down table_demofig
road_focus Down table_artwork
road_focus Down minigame_fly
road_focus Down main_button_exit
session_key Return
menu_session_wait_end "EXIT did not end the game"
echo "exit code $rc"
exit "$rc"
