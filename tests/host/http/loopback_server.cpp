/*
 * Runs a scripted HTTP/1.1 server on a loopback port. An acceptor thread starts a worker for each
 * connection; the worker reads one request, records it under the mutex, runs the script and closes
 * the socket. Request bodies are measured by Content-Length alone. Destruction raises the stop
 * flag, then joins the acceptor and the workers, so a script that blocks also holds up the
 * destructor.
 */
#include "loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

namespace korvane::testing {
namespace {

using namespace std::chrono_literals;

// No test exchange takes longer; a client that never finishes its request is given up.
constexpr auto kReadLimit = 20s;

bool equalsIgnoringCase(std::string_view left, std::string_view right) {
  if (left.size() != right.size()) return false;
  for (std::size_t index = 0; index < left.size(); ++index) {
    // tolower is undefined for negative values other than EOF, which a plain char above 127 can
    // be; hence the casts.
    if (std::tolower(static_cast<unsigned char>(left[index])) !=
        std::tolower(static_cast<unsigned char>(right[index]))) {
      return false;
    }
  }
  return true;
}

// Reads into buffer until it holds at least `wanted` bytes, the peer closes, or time runs out.
bool readUntil(int fd, std::string& buffer, const std::function<bool()>& done) {
  // One deadline covers the whole call, so a peer that sends a byte now and then cannot extend it.
  auto deadline = std::chrono::steady_clock::now() + kReadLimit;
  char chunk[16384];
  // Tested before the first recv, so bytes already in the buffer can be enough, such as a body
  // that came along with its head.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    pollfd entry{fd, POLLIN, 0};
    // The short wait brings the loop back to the deadline check even when the peer stays silent.
    if (::poll(&entry, 1, 100) <= 0) continue;
    ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
    if (got <= 0) return false;
    buffer.append(chunk, static_cast<std::size_t>(got));
  }
  return true;
}

std::optional<ReceivedRequest> readRequest(int fd) {
  std::string buffer;
  if (!readUntil(fd, buffer, [&] { return buffer.find("\r\n\r\n") != std::string::npos; })) {
    return std::nullopt;
  }
  // The 4 keeps the blank line in the head. Whatever arrived after it is the start of the body,
  // and the second readUntil appends to that.
  std::size_t headEnd = buffer.find("\r\n\r\n") + 4;
  ReceivedRequest request{buffer.substr(0, headEnd), buffer.substr(headEnd)};
  // Without a Content-Length this stays 0 and the body is not waited for.
  std::size_t length = 0;
  if (auto declared = request.header("Content-Length"))
    length = std::strtoul(declared->c_str(), nullptr, 10);
  if (!readUntil(fd, request.body, [&] { return request.body.size() >= length; }))
    return std::nullopt;
  return request;
}

}  // namespace

std::string ReceivedRequest::requestLine() const { return head.substr(0, head.find("\r\n")); }

std::optional<std::string> ReceivedRequest::header(std::string_view name) const {
  std::size_t position = head.find("\r\n");
  // Each round starts at the CRLF before a line, which skips the request line. At the last CRLF
  // position + 2 equals the head's size and the search ends; the head must therefore end in CRLF.
  while (position != std::string::npos && position + 2 < head.size()) {
    std::size_t start = position + 2;
    std::size_t end = head.find("\r\n", start);
    std::string_view line(head.data() + start, end - start);
    auto colon = line.find(':');
    if (colon != std::string_view::npos && equalsIgnoringCase(line.substr(0, colon), name)) {
      std::string_view value = line.substr(colon + 1);
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
      while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
      return std::string(value);
    }
    position = end;
  }
  return std::nullopt;
}

ListeningSocket::ListeningSocket() {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port, and getsockname below reads back which one it was.
  address.sin_port = 0;
  ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(fd_, 512);
  socklen_t length = sizeof address;
  ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
}

ListeningSocket::~ListeningSocket() { ::close(fd_); }

int ListeningSocket::accept(std::chrono::milliseconds wait) {
  pollfd entry{fd_, POLLIN, 0};
  if (::poll(&entry, 1, static_cast<int>(wait.count())) <= 0) return -1;
  return ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
}

void Connection::send(std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; the SIGPIPE it would
    // otherwise raise ends the process. The call may take only part of the bytes, so the loop
    // sends the rest.
    ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

void Connection::waitUntilClosed() {
  std::string ignored;
  // The condition is never met, so this returns when the peer closes, on a receive error or at the
  // read limit.
  readUntil(fd_, ignored, [] { return false; });
}

// The acceptor is the last member declared, so the socket, flags and mutex its thread uses exist
// before it starts.
LoopbackServer::LoopbackServer(Script script, int maxConnections)
    : script_(std::move(script)),
      acceptor_([this, maxConnections] { acceptLoop(maxConnections); }) {}

LoopbackServer::~LoopbackServer() {
  stopping_ = true;
  // Joined before the workers, because the acceptor is the thread that adds to workers_.
  acceptor_.join();
  for (auto& worker : workers_) worker.join();
}

std::string LoopbackServer::url(std::string_view path) const { return url("127.0.0.1", path); }

std::string LoopbackServer::url(std::string_view host, std::string_view path) const {
  return "http://" + std::string(host) + ":" + std::to_string(port()) + std::string(path);
}

std::vector<ReceivedRequest> LoopbackServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void LoopbackServer::acceptLoop(int maxConnections) {
  while (!stopping_ && connections_ < maxConnections) {
    // The short wait bounds how long a raised stop flag goes unnoticed.
    int fd = socket_.accept(50ms);
    if (fd < 0) continue;
    ++connections_;
    workers_.emplace_back([this, fd] { serve(fd); });
  }
}

void LoopbackServer::serve(int fd) {
  if (auto request = readRequest(fd)) {
    {
      std::lock_guard lock(mutex_);
      // Recorded before the script runs, so a client that has its answer finds its request in
      // requests().
      requests_.push_back(*request);
    }
    Connection connection(fd, std::move(*request));
    script_(connection);
  }
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
}

std::string httpResponse(std::string_view statusLine, std::vector<std::string> headers,
                         std::string_view body) {
  std::string response(statusLine);
  response += "\r\n";
  for (const auto& header : headers) response += header + "\r\n";
  // These two fields follow the given ones, so tests that count or list the fields of an answer
  // find two more.
  response += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
  response += body;
  return response;
}

}  // namespace korvane::testing
