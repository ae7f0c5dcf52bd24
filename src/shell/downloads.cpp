/*
 * Two signals are chained: the context's "download-started" hooks each new download's
 * "decide-destination", and that handler picks a free path in the download folder, or cancels the
 * download when the folder cannot be created.
 */
#include "shell/downloads.h"

#include <string>

#include "files/file_io.h"
#include "base/gobject_ptr.h"
#include "shell_rules/download_names.h"

namespace korvane {
namespace {

std::string downloadFolder() {
  // GLib returns null when no download directory is configured; the home folder's Downloads stands
  // in then.
  const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (folder) return folder;
  return std::string(g_get_home_dir()) + "/Downloads";
}

gboolean onDecideDestination(WebKitDownload* download, gchar* suggestedName, gpointer) {
  std::string folder = downloadFolder();
  if (auto created = createDirectories(folder); !created) {
    g_warning("Cannot create the download folder %s: %s", folder.c_str(), created.error().c_str());
    webkit_download_cancel(download);
    return TRUE;
  }
  std::string target = uniqueDownloadPath(folder, safeDownloadName(suggestedName ? suggestedName : ""),
                                          pathExists);
  GCharPtr uri(g_filename_to_uri(target.c_str(), nullptr, nullptr));
  // If a file appears at the chosen path after the check for a free name, the download fails
  // rather than replacing it.
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_set_destination(download, uri.get());
  return TRUE;
}

void onDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(onDecideDestination), nullptr);
}

}  // namespace

void saveDownloadsToDownloadFolder(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(onDownloadStarted), nullptr);
}

}  // namespace korvane
