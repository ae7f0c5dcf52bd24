/*
 * Checks the commands that look up, read and write data files, against real files in a temporary
 * folder. Most tests call a command directly on their own thread; one goes through the table and
 * the queue to check threads and order. Reads must return the stored bytes or a fixed error text.
 * Writes must leave either the old content or the new, keep links, permissions and owner, and
 * leave no temporary behind. Later tests kill a writing process or limit the file size to catch a
 * write halfway.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "commands/data_file_commands.h"
#include "file_size_limit.h"
#include "files/temporary_files.h"
#include "temp_dir.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using testing::FileSizeLimit;
using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

// Calls the command function itself, with no table or queue between, so the outcome is ready on
// return.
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
  // A directory is listed in no fixed order, so the names are sorted to compare with a written
  // list.
  std::sort(names.begin(), names.end());
  return names;
}

// A path that cannot be looked up answers false, not an error, even when it runs through a regular
// file as in "file.json/inside".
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
  // The byte order mark, the carriage returns and the outer spaces must come through unchanged.
  // The last text is built with its length of 3, since a plain literal would end at the NUL and
  // store just "a".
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

// The bad bytes fail for different reasons. E9 opens a sequence that never continues, FF cannot
// occur in UTF-8, ED A0 80 would encode a surrogate, and E2 82 is a three-byte character missing
// its last byte. The other rows get the system's own error text with its number.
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

// System calls take a path that ends at the first NUL, so "data.json" followed by a NUL and ".bak"
// would quietly reach data.json. The commands must refuse such a path before it gets there. The
// lengths given to the strings below count the NUL: a NUL and ".bak" make 5.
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
    // Entries in braces are evaluated from left to right, so the read runs before the write.
    for (Outcome outcome : {readData(path), writeData(path, "overwritten")}) {
      ASSERT_FALSE(outcome) << path;
      EXPECT_EQ(outcome.error(), "invalid path: it contains a NUL character");
    }
  }
  EXPECT_EQ(readBytes(dir / "data.json"), "{}");
  // Neither a file called "new" nor a temporary may have appeared, which shows that the write
  // stopped before creating anything.
  EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"data.json", "folder"}));
  EXPECT_TRUE(fs::is_empty(dir.path() / "folder"));
}

// A listening Unix socket at path, closed with the object.
class UnixSocketFile {
 public:
  // Binding creates the socket's file at the path. The address starts out zeroed and at most one
  // byte less than its room is copied, so the path stays terminated.
  explicit UnixSocketFile(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  }
  // Closing does not remove the socket's file from the folder.
  ~UnixSocketFile() { ::close(fd_); }
  UnixSocketFile(const UnixSocketFile&) = delete;
  UnixSocketFile& operator=(const UnixSocketFile&) = delete;

 private:
  int fd_;
};

// Existence and use are judged apart: each of these paths exists, yet reading and writing refuse
// it. Without the check, /dev/zero would never come to an end and a write by replacement could
// swap a pipe or socket for a plain file.
TEST(FileCommands, OnlyRegularFilesAreReadOrWritten) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);  // no writer: reading it would wait
  UnixSocketFile socket(dir / "socket");
  fs::create_symlink("/dev/null", dir / "link-to-device");
  for (std::string path : {dir / "fifo", dir / "socket", std::string("/dev/zero"),
                           std::string("/dev/null"), dir / "link-to-device"}) {
    Outcome exists = fileExists(path);
    ASSERT_TRUE(exists);
    EXPECT_EQ(*exists, Json(true)) << path;
    for (Outcome outcome : {readData(path), writeData(path, "{}")}) {
      ASSERT_FALSE(outcome) << path;
      EXPECT_EQ(outcome.error(), "not a regular file") << path;
    }
  }
  // The refused writes must not have replaced any of these by a regular file, and the link must
  // still be a link.
  EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
  EXPECT_TRUE(fs::is_socket(dir / "socket"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_TRUE(fs::is_symlink(dir / "link-to-device"));
}

TEST(FileCommands, RunOnTheFileThreadInTheOrderCalled) {
  TempDir dir;
  const std::string target = dir / "data.json";
  // Declared outside the block because the callbacks use these from the file thread; they must
  // outlive the queue.
  std::vector<std::pair<std::string, std::thread::id>> answers;
  std::mutex answersMutex;
  std::promise<void> allAnswered;
  {
    WorkQueue fileWork;
    CommandTable table;
    registerDataFileCommands(table, fileWork);
    const std::pair<std::string, Json> calls[] = {
        {"write_data", Json{{"path", target}, {"content", "first"}}},
        {"read_data", Json{{"path", target}}},
        {"write_data", Json{{"path", target}, {"content", "second"}}},
        {"read_data", Json{{"path", target}}},
    };
    for (const auto& [command, arguments] : calls) {
      table.dispatch(command, arguments, [&](Outcome outcome) {
        std::lock_guard lock(answersMutex);
        // A write answers null and is recorded as an empty text, so the two reads are found at
        // positions 1 and 3.
        answers.emplace_back(outcome && outcome->is_string() ? outcome->get<std::string>() : "",
                             std::this_thread::get_id());
        // Set by the fourth answer, after its entry is stored. Waiting for it therefore makes the
        // four entries visible to the test's thread, which reads them without the lock.
        if (answers.size() == std::size(calls)) allAnswered.set_value();
      });
    }
    ASSERT_EQ(allAnswered.get_future().wait_for(std::chrono::minutes(1)),
              std::future_status::ready);
  }
  ASSERT_EQ(answers.size(), 4u);
  // The first read must see "first" although a second write was already queued behind it.
  EXPECT_EQ(answers[1].first, "first");
  EXPECT_EQ(answers[3].first, "second");
  for (const auto& [text, thread] : answers) {
    EXPECT_NE(thread, std::this_thread::get_id()) << "file work never holds the caller's thread";
    EXPECT_EQ(thread, answers[0].second) << "one thread keeps the calls in order";
  }
}

TEST(WriteData, StoresTheBytesExactlyAndCutsLongerFiles) {
  TempDir dir;
  const std::string target = dir / "data.json";
  // Starts longer than any of the new contents, so a write that failed to cut the file would leave
  // a tail of x. The last content is empty and must leave an empty file.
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

// None of a, b and c exists beforehand, so one write has to create three levels.
TEST(WriteData, CreatesMissingParentFolders) {
  TempDir dir;
  const std::string target = dir / "a/b/c/data.json";
  ASSERT_TRUE(writeData(target, "{}"));
  EXPECT_EQ(readBytes(target), "{}");
}

// A bare name has no folder part, so the place for a temporary cannot simply be taken from the
// path.
TEST(WriteData, BareNameWritesIntoTheCurrentDirectory) {
  TempDir dir;
  auto previous = fs::current_path();
  fs::current_path(dir.path());
  Outcome outcome = writeData("bare.json", "{\"x\":1}");
  // The current directory belongs to the whole process. It is put back before the assertion, which
  // would leave the test early on a failure.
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
  // The link's target is relative and so resolves from the link's own folder, not from the current
  // directory.
  fs::create_symlink("real.json", link);

  ASSERT_TRUE(writeData(link, "new"));
  // Replacing the link itself by a new file would pass a plain read through it, so the link and
  // the real file are checked separately.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(readBytes(real), "new");
  struct stat metadata {};
  ASSERT_EQ(::stat(real.c_str(), &metadata), 0);
  // The mask drops the file type bits and keeps the permission bits together with the set-id and
  // sticky bits.
  EXPECT_EQ(metadata.st_mode & 07777, 0640u);
}

TEST(WriteData, FailuresUseTheSystemTextAndTouchNothing) {
  TempDir dir;
  writeBytes(dir / "plain-file", "keep");
  fs::create_directory(dir / "folder");
  // In the first row a regular file stands where a folder is needed, so creating the parents
  // fails; in the second the target is itself a folder.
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

// Renaming a new file over the target would give it a new inode and leave the other name with the
// old content. A file with several names therefore has to be written in place, and reading through
// the other name proves it.
TEST(WriteData, AHardLinkedFileKeepsItsInodeAndOtherNames) {
  TempDir dir;
  const std::string target = dir / "data.json";
  const std::string otherName = dir / "backup-link.json";
  writeBytes(target, std::string(100, 'o'));
  fs::create_hard_link(target, otherName);
  struct stat before {};
  ASSERT_EQ(::stat(target.c_str(), &before), 0);

  // Starting from 100 bytes, the sizes go to 5, then 300, then 0, which covers cutting, growing
  // and emptying the same inode.
  for (const std::string& content : {std::string("short"), std::string(300, 'l'), std::string()}) {
    ASSERT_TRUE(writeData(target, content));
    EXPECT_EQ(readBytes(otherName), content);
    struct stat after {};
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
  }

  // The space is reserved before any byte changes, so a size limit leaves the old bytes.
  writeBytes(target, "old content");
  // The limit lives just inside this function object, so it is gone before the checks below. The
  // 65536 bytes asked for are well above the 1024 allowed.
  Outcome outcome = [&] {
    FileSizeLimit limit(1024);
    return writeData(target, std::string(64 * 1024, 'n'));
  }();
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error(), "File too large (os error 27)");
  EXPECT_EQ(readBytes(otherName), "old content");
  EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"backup-link.json", "data.json"}));
}

TEST(WriteData, KeepsTheOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  TempDir dir;
  const std::string target = dir / "shared.json";
  // Written by root, so a replacement file that did not copy the ownership would belong to root
  // rather than to the two ids set next.
  writeBytes(target, "{}");
  ASSERT_EQ(::chown(target.c_str(), 4242, 4343), 0);
  ASSERT_TRUE(writeData(target, "{\"new\":true}"));
  struct stat after {};
  ASSERT_EQ(::stat(target.c_str(), &after), 0);
  EXPECT_EQ(after.st_uid, 4242u);
  EXPECT_EQ(after.st_gid, 4343u);
}

// Many file systems allow names of 255 bytes. A temporary named like
// ".workspace.json.korvane-Ab12Cd" adds 16 characters to its target's name, so 239 would just fit
// at 255 while 240 would give 256 and fail. The longer names here pass because a temporary's name
// must not grow with the target's.
TEST(WriteData, AnyNameTheFileSystemAllowsCanBeWritten) {
  TempDir dir;
  for (std::size_t length : {239u, 240u, 250u, 255u}) {
    const std::string target = dir / std::string(length, 'n');
    Outcome outcome = writeData(target, "{}");
    ASSERT_TRUE(outcome) << length << ": " << outcome.error();
    EXPECT_EQ(readBytes(target), "{}");
    // Removes the target so that the final check finds the folder empty unless a temporary stayed
    // behind.
    fs::remove(target);
  }
  EXPECT_TRUE(fs::is_empty(dir.path())) << "no temporary left";
}

// A child process that rewrites the target with a large content until it is killed.
class RewritingChild {
 public:
  // In the child fork returns 0 and the loop never ends, so the child does not leave this
  // constructor and cannot run the rest of the test. The parent goes on at once with the child's
  // id.
  RewritingChild(const std::string& target, const std::string& content) : pid_(::fork()) {
    if (pid_ == 0) {
      for (;;) writeData(target, content);
    }
  }
  ~RewritingChild() { killNow(); }
  RewritingChild(const RewritingChild&) = delete;
  RewritingChild& operator=(const RewritingChild&) = delete;

  void killNow() {
    // Covers a failed fork and a second call. It matters because kill with -1 would signal every
    // process this user may reach.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    // Set after the child has been waited for, so the destructor does nothing once killNow has
    // been called by hand. Waiting also makes sure the child is gone, with its open files closed,
    // before the test continues.
    pid_ = -1;
  }

 private:
  pid_t pid_;
};

// Whether anything but the target itself is in the directory.
bool holdsTemporary(const fs::path& directory) {
  // An empty folder does not count, as the child may not have started writing. During the very
  // first write a temporary stands alone without the target, and that does count.
  return entriesOf(directory) != std::vector<std::string>{"workspace.json"} &&
         !entriesOf(directory).empty();
}

TEST(WriteData, TemporariesOfAKilledWriteAreRemovedByTheNextWrite) {
  TempDir dir;
  const std::string target = dir / "workspace.json";
  // 20 MiB make a write last long enough for the polling below to see its temporary.
  const std::string content(20 * 1024 * 1024, 'w');
  // Kill a writer in the middle of a write: wait until its temporary shows, then SIGKILL.
  // The kill may land between two writes; then try again.
  for (int attempt = 0; attempt < 20 && !holdsTemporary(dir.path()); ++attempt) {
    RewritingChild child(target, content);
    // Up to 10,000 waits of at least 200 microseconds give each attempt about two seconds or more,
    // and there are at most 20 attempts.
    for (int poll = 0; poll < 10'000 && !holdsTemporary(dir.path()); ++poll) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Kills before the outer loop looks again. A temporary seen by the poll may have been renamed
    // to the target in the meantime, so just what is left after the kill counts.
    child.killNow();
  }
  ASSERT_TRUE(holdsTemporary(dir.path())) << "no write was caught in the middle";

  // One ordinary write has to store its own content and also clear away what the killed child
  // left.
  ASSERT_TRUE(writeData(target, "after"));
  EXPECT_EQ(readBytes(target), "after");
  EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"workspace.json"});
}

// Sets up four temporaries: one in use for this target, one abandoned for another target, and one
// in the earlier naming for each of the two. Writing workspace.json may remove just the earlier
// one of its own.
TEST(WriteData, OnlyAbandonedTemporariesOfTheTargetAreRemoved) {
  TempDir dir;
  // Stays open until the test ends, like the temporary of a writer that is still at work; removing
  // it would break that writer's save.
  auto live = createTemporaryFor(dir.path().string(), "workspace.json");
  ASSERT_TRUE(live) << live.error();
  auto otherTarget = createTemporaryFor(dir.path().string(), "other.json");
  ASSERT_TRUE(otherTarget) << otherTarget.error();
  otherTarget->file.close();  // abandoned, but of another target

  // Left by an earlier version killed in a write; those never held a lock.
  writeBytes(dir / ".workspace.json.korvane-Ab12Cd", "half a workspace");
  writeBytes(dir / ".other.json.korvane-Ab12Cd", "half of another");

  ASSERT_TRUE(writeData(dir / "workspace.json", "{}"));
  EXPECT_TRUE(fs::exists(live->path));
  EXPECT_TRUE(fs::exists(otherTarget->path));
  EXPECT_FALSE(fs::exists(dir / ".workspace.json.korvane-Ab12Cd"));
  EXPECT_TRUE(fs::exists(dir / ".other.json.korvane-Ab12Cd"));
  // The earlier form takes 30 characters for this target; the present one has 24, so it does not
  // contain the full name and suits long targets too.
  EXPECT_EQ(fs::path(live->path).filename().string().size(), 24u);
}

// The target has a single name here, so the write can go through a temporary, unlike the
// hard-linked case above. The limit stops it before the 65536 bytes are stored.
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
  // The failed write must also have removed its own temporary, not left it for the next write to
  // find.
  EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"workspace.json"});
}

}  // namespace
}  // namespace korvane
