// The play screen's segment score box: its items and meshes.
#include "play/internal/score_box.h"

#include "kernel/locks.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "play/pinball_table.h"
#include "play/segment_display.h"

namespace zqv {

void cScoreBox::CreateSegmentDisplays(cManObject* objects, const std::vector<std::string>& meshNames,
                                      cSemaphore* done) {
  cObjectEntry* box = objects != nullptr ? objects->Search("dmd") : nullptr;
  for (c7Segment*& item : hudTexts) {
    delete item;
    item = new c7Segment("ingame");
  }
  for (int32_t k = 0; k < kSegmentMeshes; ++k) {
    const bool named = box != nullptr && k < static_cast<int32_t>(meshNames.size());
    segmentMeshes[k] = named ? box->GetMesh(meshNames[k]) : nullptr;
    segmentMirrorMeshes[k] = named ? box->GetMesh("mirror_" + meshNames[k]) : nullptr;
  }
  if (done != nullptr) done->Modify([](int& count) { count = 10000; });
}

void cScoreBox::DeleteSegmentDisplays() {
  for (c7Segment*& item : hudTexts) {
    delete item;
    item = nullptr;
  }
  segmentMeshes.fill(nullptr);
  segmentMirrorMeshes.fill(nullptr);
}

void c_pinballtable::CreateSegmentDisplays(const std::vector<std::string>& meshNames, cSemaphore* done) {
  m_scoreBox->CreateSegmentDisplays(objects, meshNames, done);
}

}  // namespace zqv
