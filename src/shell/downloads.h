#pragma once

#include <webkit2/webkit2.h>

namespace korvane {

// Files the page offers for download (the data export) go to the user's download folder
// under the suggested name, with a numeric suffix rather than replacing an existing file.
void saveDownloadsToDownloadFolder(WebKitWebContext* context);

}  // namespace korvane
