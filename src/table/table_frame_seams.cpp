// Frame steps whose bodies come with the table's camera; the frame calls
// them in their places already.
#include "table/table.h"

namespace zqv {

void cRivovidTable::updateTopViewCamera(float frameTime) { (void)frameTime; }

void cRivovidTable::updateBallFollow(float frameTime) { (void)frameTime; }

}  // namespace zqv
