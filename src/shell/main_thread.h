#pragma once

#include <glib.h>

#include <functional>
#include <utility>

namespace korvane {

// Runs work on the GTK main thread: at once when called there, else from the main loop.
// The only way answers from other threads reach GTK or WebKit.
inline void runOnMainThread(std::function<void()> work) {
  auto* task = new std::function<void()>(std::move(work));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      task, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace korvane
