#include "shell/application.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/identity.h"
#include "app/window_config.h"
#include "assets/embedded_assets.h"
#include "shell/bridge_channel.h"
#include "shell/bulk_server.h"
#include "shell/file_dialogs.h"
#include "base/gobject_ptr.h"
#include "shell/web_view.h"
#include "shell_rules/dialog_answers.h"
#include "shell_rules/navigation_policy.h"

namespace korvane {
namespace {

int fail(const std::string& cause) {
  std::fprintf(stderr, "error while running %s: %s\n", kProductName, cause.c_str());
  return 1;
}

std::string perUserFolder(const char* base) { return std::string(base) + "/" + kApplicationId; }

GdkPixbuf* loadIcon(const char* path) {
  auto bytes = loadEmbeddedAsset(path);
  if (!bytes) return nullptr;
  GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
  bool loaded =
      gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(bytes->data()),
                              bytes->size(), nullptr) &&
      gdk_pixbuf_loader_close(loader.get(), nullptr);
  GdkPixbuf* pixbuf = loaded ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
  return pixbuf ? GDK_PIXBUF(g_object_ref(pixbuf)) : nullptr;
}

void setWindowIcons(GtkWindow* window) {
  GList* icons = nullptr;
  for (const char* path : {"/icons/16x16.png", "/icons/32x32.png", "/icons/128x128.png",
                           "/icons/256x256.png", "/icons/512x512.png"}) {
    if (GdkPixbuf* icon = loadIcon(path)) icons = g_list_append(icons, icon);
  }
  gtk_window_set_icon_list(window, icons);
  g_list_free_full(icons, g_object_unref);
}

GtkWindow* createMainWindow(const WindowConfig& config) {
  auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window, config.title);
  gtk_window_set_default_size(window, config.width, config.height);
  GdkGeometry minimum{};
  minimum.min_width = config.minimumWidth;
  minimum.min_height = config.minimumHeight;
  gtk_window_set_geometry_hints(window, nullptr, &minimum, GDK_HINT_MIN_SIZE);
  gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  gtk_window_set_resizable(window, TRUE);
  // Decoding the icons is off the start-up path: the window shows first.
  g_idle_add_full(
      G_PRIORITY_LOW,
      [](gpointer data) -> gboolean {
        setWindowIcons(GTK_WINDOW(data));
        return G_SOURCE_REMOVE;
      },
      g_object_ref(window), g_object_unref);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  return window;
}

// For the start-up benchmark and `make run` without a display: says when the UI document
// has loaded, as CLOCK_MONOTONIC microseconds, so another process can time the start.
void reportLoadWhenAsked(WebKitWebView* view) {
  if (!std::getenv("KORVANE_REPORT_LOAD")) return;
  g_signal_connect(view, "load-changed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer) {
                     if (event != WEBKIT_LOAD_FINISHED) return;
                     std::fprintf(stderr, "korvane: document loaded at %lld us\n",
                                  static_cast<long long>(g_get_monotonic_time()));
                     std::fflush(stderr);
                   }),
                   nullptr);
}

}  // namespace

int runApplication(const LaunchOptions& options, const CommandTable& commands) {
  // The web view renders without GPU compositing (see web_view.cpp); without this WebKit still
  // brings up EGL in both processes for its DMA-BUF renderer, which costs ~150 ms at start
  // where only software GL exists. A value the user set is kept.
  g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
  g_set_prgname(kApplicationId);
  g_set_application_name(kProductName);
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = std::getenv("DISPLAY");
    return fail(std::string("cannot open display ") + (display ? display : "(DISPLAY is not set)"));
  }

  // Scripted answers exist only for automation, and only when a test asked for them.
  FileDialogs dialogs(options.automation && std::getenv(kDialogAnswersVariable) != nullptr);
  std::string dataDirectory = perUserFolder(g_get_user_data_dir());
  // Shared with answers still under way when the window has gone.
  auto bulk = std::make_shared<BulkStore>();
  const PageSecret secret =
      windowSecret(options.automation, std::getenv(kAutomationSecretVariable));
  const BulkRoad bulkRoad{*bulk, secret};
  BulkServer bulkServer(bulk, secret);
  BridgeChannel bridge(commands, dialogs, dataDirectory, secret, bulkServer.port(), bulk);
  WebKitWebView* view = createAppWebView({.automation = options.automation,
                                          .dataDirectory = dataDirectory,
                                          .cacheDirectory = perUserFolder(g_get_user_cache_dir()),
                                          .bridge = &bridge,
                                          .bulkRoad = &bulkRoad,
                                          .dialogs = &dialogs});
  if (!view) return fail("the web view could not be created");

  // Loading first lets the web process start while the window is being built.
  reportLoadWhenAsked(view);
  webkit_web_view_load_uri(view, std::string(kAppStartUri).c_str());
  GtkWindow* window = createMainWindow(WindowConfig{});
  dialogs.setParent(window);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  // The page (or WebDriver) asking to close is the same as closing the window.
  g_signal_connect_swapped(view, "close", G_CALLBACK(gtk_widget_destroy), window);
  gtk_widget_show_all(GTK_WIDGET(window));
  gtk_window_present(window);
  gtk_widget_grab_focus(GTK_WIDGET(view));

  gtk_main();
  return 0;
}

}  // namespace korvane
