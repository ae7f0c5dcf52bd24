#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "commands/data_file_commands.h"
#include "temp_dir.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

Outcome run(Outcome (*command)(const CommandArguments&), const char* name, const Json& args) {
  return command(CommandArguments(name, args));
}

Outcome fileExists(const std::string& path) {
  return run(fileExistsCommand, "file_exists", Json{{"path", path}});
}
Outcome readData(const std::string& path) {
  return run(readDataCommand, "read_data", Json{{"path", path}});
}
Outcome writeData(const std::string& path, const std::string& content) {
  return run(writeDataCommand, "write_data", Json{{"path", path}, {"content", content}});
}

std::vector<std::string> entriesOf(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FileExists, AnswersWhetherThePathCanBeLookedUp) {
  TempDir dir;
  writeBytes(dir / "file.json", "{}");
  fs::create_symlink(dir / "missing-target", dir / "dangling");
  const std::pair<std::string, bool> cases[] = {
      {dir / "file.json", true},
      {dir.path().string(), true},
      {"", false},
      {dir / "no-folder/file.json", false},
      {dir / "dangling", false},  // links are followed
      {dir / "file.json/inside", false},
  };
  for (const auto& [path, expected] : cases) {
    Outcome outcome = fileExists(path);
    ASSERT_TRUE(outcome) << path;
    EXPECT_EQ(*outcome, Json(expected)) << path;
  }
}

TEST(ReadData, AnswersTheTextExactlyAsStored) {
  TempDir dir;
  const std::pair<std::string, std::string> cases[] = {
      {"empty", ""},
      {"bom", "\xEF\xBB\xBF{\"a\":1}"},
      {"crlf", "line one\r\nline two\r\n"},
      {"spaces", "  padded  \n\n"},
      {"unicode", "caf\xC3\xA9 \xF0\x9F\x9A\x80"},
      {"nul", std::string("a\0b", 3)},
  };
  for (const auto& [name, bytes] : cases) {
    writeBytes(dir / name, bytes);
    Outcome outcome = readData(dir / name);
    ASSERT_TRUE(outcome) << name << ": " << outcome.error();
    EXPECT_EQ(outcome->get<std::string>(), bytes) << name;
  }
}

TEST(ReadData, FailuresUseTheSystemTextOrTheUtf8Text) {
  TempDir dir;
  writeBytes(dir / "latin1", "caf\xE9");
  writeBytes(dir / "utf16", std::string("\xFF\xFE{\0}\0", 6));
  writeBytes(dir / "surrogate", "\xED\xA0\x80");
  writeBytes(dir / "truncated", "ok \xE2\x82");
  const std::pair<std::string, std::string> cases[] = {
      {dir / "latin1", "stream did not contain valid UTF-8"},
      {dir / "utf16", "stream did not contain valid UTF-8"},
      {dir / "surrogate", "stream did not contain valid UTF-8"},
      {dir / "truncated", "stream did not contain valid UTF-8"},
      {dir / "missing.json", "No such file or directory (os error 2)"},
      {dir.path().string(), "Is a directory (os error 21)"},
      {"", "No such file or directory (os error 2)"},
  };
  for (const auto& [path, message] : cases) {
    Outcome outcome = readData(path);
    ASSERT_FALSE(outcome) << path;
    EXPECT_EQ(outcome.error(), message) << path;
  }
}

TEST(FileCommands, APathWithANulCharacterNamesNoFile) {
  TempDir dir;
  writeBytes(dir / "data.json", "{}");
  fs::create_directory(dir.path() / "folder");
  // Each path is an existing one, or one that could be created, followed by a NUL and more.
  const std::string paths[] = {
      dir / "data.json" + std::string("\0", 1),
      dir / "data.json" + std::string("\0.bak", 5),
      dir / "folder" + std::string("\0/new.json", 10),
      dir / "new" + std::string("\0.json", 6),
  };
  for (const auto& path : paths) {
    Outcome exists = fileExists(path);
    ASSERT_TRUE(exists);
    EXPECT_EQ(*exists, Json(false)) << path;
    for (Outcome outcome : {readData(path), writeData(path, "overwritten")}) {
      ASSERT_FALSE(outcome) << path;
      EXPECT_EQ(outcome.error(), "invalid path: it contains a NUL character");
    }
  }
  EXPECT_EQ(readBytes(dir / "data.json"), "{}");
  EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"data.json", "folder"}));
  EXPECT_TRUE(fs::is_empty(dir.path() / "folder"));
}

TEST(WriteData, StoresTheBytesExactlyAndCutsLongerFiles) {
  TempDir dir;
  const std::string target = dir / "data.json";
  writeBytes(target, std::string(4096, 'x'));
  const std::string contents[] = {"a\r\nb\r\n", "a\nb\n", "caf\xC3\xA9", ""};
  for (const auto& content : contents) {
    Outcome outcome = writeData(target, content);
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ(*outcome, Json(nullptr));
    EXPECT_EQ(readBytes(target), content);
  }
  EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"data.json"}) << "no temporary left";
}

TEST(WriteData, CreatesMissingParentFolders) {
  TempDir dir;
  const std::string target = dir / "a/b/c/data.json";
  ASSERT_TRUE(writeData(target, "{}"));
  EXPECT_EQ(readBytes(target), "{}");
}

TEST(WriteData, BareNameWritesIntoTheCurrentDirectory) {
  TempDir dir;
  auto previous = fs::current_path();
  fs::current_path(dir.path());
  Outcome outcome = writeData("bare.json", "{\"x\":1}");
  fs::current_path(previous);
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_EQ(readBytes(dir.path() / "bare.json"), "{\"x\":1}");
  EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"bare.json"});
}

TEST(WriteData, KeepsPermissionsAndSymbolicLinks) {
  TempDir dir;
  const std::string real = dir / "real.json";
  const std::string link = dir / "link.json";
  writeBytes(real, "old");
  ::chmod(real.c_str(), 0640);
  fs::create_symlink("real.json", link);

  ASSERT_TRUE(writeData(link, "new"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(readBytes(real), "new");
  struct stat metadata {};
  ASSERT_EQ(::stat(real.c_str(), &metadata), 0);
  EXPECT_EQ(metadata.st_mode & 07777, 0640u);
}

TEST(WriteData, FailuresUseTheSystemTextAndTouchNothing) {
  TempDir dir;
  writeBytes(dir / "plain-file", "keep");
  fs::create_directory(dir / "folder");
  const std::pair<std::string, std::string> cases[] = {
      {dir / "plain-file/data.json", "Not a directory (os error 20)"},
      {dir / "folder", "Is a directory (os error 21)"},
  };
  for (const auto& [path, message] : cases) {
    Outcome outcome = writeData(path, "{}");
    ASSERT_FALSE(outcome) << path;
    EXPECT_EQ(outcome.error(), message) << path;
  }
  EXPECT_EQ(readBytes(dir / "plain-file"), "keep");
  EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"folder", "plain-file"}));
}

// Limits this process's file size so that a write fails part-way, as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved_;
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit saved_{};
  void (*previousHandler_)(int) = nullptr;
};

TEST(WriteData, AFailureInTheMiddleLeavesTheOldContent) {
  TempDir dir;
  const std::string target = dir / "workspace.json";
  const std::string old = "{\"collections\": [\"everything the user made\"]}";
  writeBytes(target, old);

  Outcome outcome = [&] {
    FileSizeLimit limit(1024);
    return writeData(target, std::string(64 * 1024, 'n'));
  }();

  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error(), "File too large (os error 27)");
  EXPECT_EQ(readBytes(target), old);
  EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"workspace.json"});
}

}  // namespace
}  // namespace korvane
