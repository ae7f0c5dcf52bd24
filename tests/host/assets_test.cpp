/*
 * Checks the files built into the executable against the source tree: which paths load, that the
 * bytes match, and that page assets and host files stay apart. Expected bytes are read below
 * KORVANE_SOURCE_DIR at run time, so the tests need the same sources the program was built from.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "assets/embedded_assets.h"
#include "temp_dir.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

// The command-line runner's modules are built into its own script, not served to the page.
TEST(EmbeddedAssets, EveryUiFileIsServedByteForByte) {
  const fs::path ui = fs::path(KORVANE_SOURCE_DIR) / "ui";
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(ui)) {
    if (!entry.is_regular_file()) continue;
    // Assets are asked for by their path below ui with a leading slash; generic_string gives
    // forward slashes on every platform, so ui/js/main.js becomes /js/main.js.
    std::string served = "/" + fs::relative(entry.path(), ui).generic_string();
    if (served.starts_with("/js/cli/")) {
      EXPECT_FALSE(loadEmbeddedAsset(served).has_value()) << served;
      continue;
    }
    auto bytes = loadEmbeddedAsset(served);
    // ASSERT ends the test here, as the next line would dereference an empty optional.
    ASSERT_TRUE(bytes.has_value()) << served;
    EXPECT_EQ(*bytes, testing::readBytes(entry.path())) << served;
    ++files;
  }
  // Without this, an empty ui directory would pass with nothing compared.
  EXPECT_GT(files, 0);
}

TEST(EmbeddedAssets, VendoredFilesShipInsideTheExecutable) {
  for (const char* path :
       {"/vendor/jquery.min.js", "/vendor/fonts/inter/index.css",
        "/vendor/fonts/inter/files/inter-latin-wght-normal.woff2",
        "/vendor/fonts/jetbrains-mono/index.css",
        "/vendor/fonts/jetbrains-mono/files/jetbrains-mono-latin-wght-normal.woff2",
        "/icons/16x16.png", "/icons/32x32.png"}) {
    auto bytes = loadEmbeddedAsset(path);
    ASSERT_TRUE(bytes.has_value()) << path;
    EXPECT_FALSE(bytes->empty()) << path;
  }
  EXPECT_NE(loadEmbeddedAsset("/vendor/jquery.min.js")->find("jQuery v3.7.1"), std::string::npos);
  EXPECT_FALSE(loadEmbeddedAsset("/missing.html").has_value());
  // A path must name a file exactly: no missing or doubled slash, no directory, no dot segments.
  for (const char* path : {"index.html", "/", "/js", "/js/", "/../index.html", "//index.html"}) {
    EXPECT_FALSE(loadEmbeddedAsset(path).has_value()) << path;
  }
}

TEST(EmbeddedAssets, TheHostApiObjectIsBuiltInButNeverServed) {
  const fs::path source = fs::path(KORVANE_SOURCE_DIR) / "src/shell/host_api.js";
  auto bytes = loadHostFile("/host_api.js");
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(*bytes, testing::readBytes(source));
  for (const char* path : {"/host_api.js", "/shell/host_api.js", "/../host/host_api.js"}) {
    EXPECT_FALSE(loadEmbeddedAsset(path).has_value()) << path;
  }
  EXPECT_FALSE(loadHostFile("/index.html").has_value());
}

TEST(EmbeddedAssets, MediaTypesFollowTheExtension) {
  // Only the path is passed in, so these files need not exist; without an extension the answer is
  // the generic binary type.
  const std::pair<std::string, std::string> cases[] = {
      {"/index.html", "text/html"},
      {"/js/main.js", "text/javascript"},
      {"/styles/app.css", "text/css"},
      {"/vendor/fonts/inter/files/a.woff2", "font/woff2"},
      {"/icons/32x32.png", "image/png"},
      {"/data.json", "application/json"},
      {"/noextension", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(mediaTypeForPath(path), type) << path;
}

}  // namespace
}  // namespace korvane
