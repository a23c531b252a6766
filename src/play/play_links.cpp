#include "play/play_links.h"

#include <utility>

#include "kernel/debug.h"

namespace zqv {

namespace {

// Registered at start-up on the main thread, read on the main thread.
ArtworkEditorFactory& EditorFactory() {
  // process-wide: a factory set once at start-up.
  static ArtworkEditorFactory factory;
  return factory;
}

MinigameFactory& GameFactory() {
  // process-wide: a factory set once at start-up.
  static MinigameFactory factory;
  return factory;
}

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
