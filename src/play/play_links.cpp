#include "play/play_links.h"

#include <utility>

#include "kernel/debug.h"
#include "kernel/kernel.h"

namespace zqv {

namespace {

// Registered at start-up on the main thread, read on the main thread.
struct sPlayLinks : iKernelApplicationPart {
  ArtworkEditorFactory editor;
  MinigameFactory minigame;
};

sPlayLinks& Links() { return GetKernel()->GetApplicationPart<sPlayLinks>(); }

ArtworkEditorFactory& EditorFactory() { return Links().editor; }

MinigameFactory& GameFactory() { return Links().minigame; }

}  // namespace

void SetArtworkEditorFactory(ArtworkEditorFactory factory) { EditorFactory() = std::move(factory); }

void SetMinigameFactory(MinigameFactory factory) { GameFactory() = std::move(factory); }

ArtworkEditorHolder* CreateArtworkEditor() {
  if (!EditorFactory()) {
    XLog(LOG_WARNING, "c_pinballtable", "no artwork editor in this build");
    return nullptr;
  }
  return EditorFactory()();
}

iBaseEventEntry* CreateMinigame(const char* screenName) {
  if (!GameFactory()) {
    XLog(LOG_WARNING, "c_pinballtable", "no minigame in this build");
    return nullptr;
  }
  return GameFactory()(screenName);
}

}  // namespace zqv
