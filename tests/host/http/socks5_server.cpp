/*
 * Speaks the server side of SOCKS5 on a thread that starts with the object and is joined by the
 * destructor, one connection at a time. Each connection is a straight run of reads and replies in
 * handle(); a step that is cut short or not understood returns, and serve() then closes the
 * socket. The serving thread and the test share destinations_ under mutex_, while stopping_ and
 * refusedLogins_ are atomics.
 */
#include "socks5_server.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korvane::testing {
namespace {

using namespace std::chrono_literals;

// Reads exactly `count` bytes; false when the client stops sending or closes first.
bool readExactly(int fd, std::string& out, std::size_t count) {
  // A count of zero succeeds with an empty string, which zero-length fields rely on.
  out.clear();
  // Idle polls add up over the whole call and are not reset by data: 200 waits of 100 ms give a
  // silent client about 20 seconds.
  for (int idlePolls = 0; out.size() < count && idlePolls < 200;) {
    pollfd entry{fd, POLLIN, 0};
    if (::poll(&entry, 1, 100) <= 0) {
      ++idlePolls;
      continue;
    }
    char chunk[4096];
    // Never asks for more than is still missing, so bytes of the next field stay in the socket for
    // the next call.
    ssize_t got = ::recv(fd, chunk, std::min(sizeof chunk, count - out.size()), 0);
    if (got <= 0) return false;
    out.append(chunk, static_cast<std::size_t>(got));
  }
  return out.size() == count;
}

void sendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // Without MSG_NOSIGNAL a client that has hung up would end the test process with SIGPIPE.
    ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

std::string bytes(std::initializer_list<unsigned char> values) {
  return std::string(values.begin(), values.end());
}

}  // namespace

// thread_ is declared last in the class, so every member that serve() uses exists before the
// thread starts.
Socks5Server::Socks5Server(std::optional<std::pair<std::string, std::string>> credentials)
    : credentials_(std::move(credentials)), thread_([this] { serve(); }) {}

Socks5Server::~Socks5Server() {
  // Must come before join(), since serve() leaves its loop only on this flag; a connection in
  // progress is finished first.
  stopping_ = true;
  thread_.join();
}

std::vector<std::string> Socks5Server::destinations() const {
  std::lock_guard lock(mutex_);
  return destinations_;
}

void Socks5Server::serve() {
  while (!stopping_) {
    int fd = socket_.accept(50ms);
    if (fd < 0) continue;
    handle(fd);
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
  }
}

void Socks5Server::handle(int fd) {
  std::string part;
  // Greeting: version, number of methods, the methods.
  if (!readExactly(fd, part, 2) || part[0] != 5) return;
  std::string methods;
  if (!readExactly(fd, methods, static_cast<unsigned char>(part[1]))) return;
  // 0x02 is the user name and password method and 0x00 is no authentication. With credentials set,
  // a client offering only 0x00 gets 5, 0xFF and counts as a refused login.
  unsigned char wanted = credentials_ ? 0x02 : 0x00;
  if (methods.find(static_cast<char>(wanted)) == std::string::npos) {
    sendAll(fd, bytes({5, 0xFF}));
    if (credentials_) ++refusedLogins_;
    return;
  }
  sendAll(fd, bytes({5, wanted}));
  if (credentials_) {
    // Version 1 of the user name and password exchange.
    std::string user, password;
    // The order matters because part is reused: part[1] is the length of the user name until the
    // third read replaces part with the length of the password.
    if (!readExactly(fd, part, 2) ||
        !readExactly(fd, user, static_cast<unsigned char>(part[1])) ||
        !readExactly(fd, part, 1) ||
        !readExactly(fd, password, static_cast<unsigned char>(part[0]))) {
      return;
    }
    bool accepted = user == credentials_->first && password == credentials_->second;
    sendAll(fd, bytes({1, static_cast<unsigned char>(accepted ? 0 : 1)}));
    if (!accepted) {
      ++refusedLogins_;
      return;
    }
  }
  // Request: version, CONNECT, reserved, address type, address, port.
  if (!readExactly(fd, part, 4) || part[1] != 1) return;
  std::string host;
  // Type 1 is a four-byte IPv4 address and type 3 a name after its length byte; other types are
  // dropped without a reply.
  if (part[3] == 1) {
    std::string address;
    if (!readExactly(fd, address, 4)) return;
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, address.data(), text, sizeof text);
    host = text;
  } else if (part[3] == 3) {
    if (!readExactly(fd, part, 1) || !readExactly(fd, host, static_cast<unsigned char>(part[0]))) {
      return;
    }
  } else {
    return;
  }
  std::string port;
  if (!readExactly(fd, port, 2)) return;
  // High byte first: 1 and 187 give 1 * 256 + 187 = 443. The casts keep 187 from turning negative
  // where char is signed.
  int portNumber = static_cast<unsigned char>(port[0]) * 256 + static_cast<unsigned char>(port[1]);
  {
    // Recorded before the reply goes out, so a client that has seen success finds its destination
    // in the list.
    std::lock_guard lock(mutex_);
    destinations_.push_back(host + ":" + std::to_string(portNumber));
  }
  sendAll(fd, bytes({5, 0, 0, 1, 127, 0, 0, 1, 0, 0}));

  // Reads byte by byte up to the blank line that ends the request head; a body is not read.
  std::string head;
  std::string chunk;
  while (head.find("\r\n\r\n") == std::string::npos && readExactly(fd, chunk, 1)) head += chunk;
  sendAll(fd, httpResponse("HTTP/1.1 200 OK", {}, "via socks"));
}

}  // namespace korvane::testing
