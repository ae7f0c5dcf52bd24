#pragma once

#include <glib.h>

#include <functional>
#include <memory>
#include <utility>

namespace korvane {

// Queues work for the GTK main loop; the only way answers reach GTK or WebKit. It always
// waits for the loop, even when called on the main thread, so that nothing queued after the
// loop has ended (a call dropped at exit) can touch a web view that is already gone.
inline void runOnMainThread(std::function<void()> work) {
  auto task = std::make_unique<std::function<void()>>(std::move(work));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      task.release(), [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace korvane
