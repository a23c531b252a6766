// The tables the figures mode treats apart: two whose playfields need
// fixed rectangles walled beside the sampled walls, and one whose figures'
// shots draw at full scale. Content choices of the catalogue; no table of
// this project is among them (tests pass the ids).
#pragma once

namespace zqv {

// Walls (75, 70, 100, 100) and (0, 70, 18, 100), in percent of the grid.
inline constexpr const char* kFiguresCornerWallsTableId = "pirate_cove";
// Walls (0, 50, 18, 60), (50, 55, 100, 60), (18, 75, 30, 80) and (5, 55, 25, 70).
inline constexpr const char* kFiguresBandWallsTableId = "harbour_raid";
// Shots drawn at scale 1.0 instead of 0.3.
inline constexpr const char* kFiguresFullScaleTableId = "giant_forge";

}  // namespace zqv
