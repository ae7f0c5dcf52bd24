/*
 * Answers loopback HTTP connections from a single thread that owns the client sockets. The
 * constructor binds the listener, learns its port and starts the loop; the destructor raises a
 * flag and joins the thread. In the loop a client goes from collecting request bytes, to waiting
 * for its answer time, to sending head and body, to being closed and removed. The sockets are
 * non-blocking, so a client that reads slowly does not hold up the others.
 */
#include "bench_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace korvane::bench {
namespace {

using Clock = std::chrono::steady_clock;

struct Client {
  int fd = -1;
  std::string request;
  bool answering = false;
  Clock::time_point answerAt;
  std::string head;
  std::size_t headSent = 0;
  std::size_t bodySent = 0;
};

}  // namespace

BenchServer::BenchServer(std::size_t bodySize, std::chrono::milliseconds delay)
    : bodySize_(bodySize), delay_(delay) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  int yes = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  // The port stays zero, so the system picks a free one at bind, and getsockname below reads back
  // which.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(listener_, 1024);
  socklen_t length = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { run(); });
}

BenchServer::~BenchServer() {
  stopping_ = true;
  // The loop polls and accepts on listener_, so it has to end before that descriptor is closed.
  thread_.join();
  ::close(listener_);
}

void BenchServer::run() {
  std::string pattern(1 << 16, 'x');
  for (std::size_t index = 0; index < pattern.size(); index += 64) pattern[index] = '\n';
  std::string head =
      "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
      std::to_string(bodySize_) + "\r\nConnection: close\r\n\r\n";
  std::vector<Client> clients;

  while (!stopping_) {
    std::vector<pollfd> entries{{listener_, POLLIN, 0}};
    auto now = Clock::now();
    // Caps each poll at 50 ms, so that stopping_ is noticed soon even without traffic.
    int wait = 50;
    for (auto& client : clients) {
      short events = POLLIN;
      if (client.answering) {
        if (client.answerAt <= now) {
          events = POLLOUT;
        } else {
          auto left = std::chrono::duration_cast<std::chrono::milliseconds>(client.answerAt - now);
          // The cast rounds down: with 0.4 ms left it gives 0, and poll would return at once over
          // and over. Adding 1 sleeps past the answer time instead.
          wait = std::min<int>(wait, static_cast<int>(left.count()) + 1);
          events = 0;
        }
      }
      entries.push_back({client.fd, events, 0});
    }
    ::poll(entries.data(), entries.size(), wait);

    if (entries[0].revents & POLLIN) {
      while (true) {
        int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) break;
        Client client;
        client.fd = fd;
        clients.push_back(std::move(client));
      }
    }
    now = Clock::now();
    // Entry i belongs to client i - 1. Clients accepted just above have no entry yet, so the bound
    // is entries.size(), not clients.size().
    for (std::size_t index = 1; index < entries.size(); ++index) {
      Client& client = clients[index - 1];
      if (!client.answering && (entries[index].revents & (POLLIN | POLLHUP | POLLERR))) {
        char buffer[4096];
        ssize_t got = ::recv(client.fd, buffer, sizeof buffer, 0);
        if (got <= 0) {
          ::close(client.fd);
          client.fd = -1;
          continue;
        }
        client.request.append(buffer, static_cast<std::size_t>(got));
        if (client.request.find("\r\n\r\n") != std::string::npos) {
          client.answering = true;
          client.answerAt = now + delay_;
          client.head = head;
        }
      }
      if (client.answering && client.answerAt <= now && (entries[index].revents & POLLOUT)) {
        while (true) {
          ssize_t sent;
          if (client.headSent < client.head.size()) {
            sent = ::send(client.fd, client.head.data() + client.headSent,
                          client.head.size() - client.headSent, MSG_NOSIGNAL);
            if (sent > 0) client.headSent += static_cast<std::size_t>(sent);
          } else if (client.bodySent < bodySize_) {
            // Each chunk starts again at the front of pattern, so a body of any size needs only
            // these 64 KiB; the length is exact, but where newlines fall depends on how much each
            // send took.
            std::size_t chunk = std::min(pattern.size(), bodySize_ - client.bodySent);
            sent = ::send(client.fd, pattern.data(), chunk, MSG_NOSIGNAL);
            if (sent > 0) client.bodySent += static_cast<std::size_t>(sent);
          } else {
            ::shutdown(client.fd, SHUT_WR);
            ::close(client.fd);
            client.fd = -1;
            break;
          }
          if (sent <= 0) break;
        }
      }
    }
    // Closed clients are removed only after the pass, since erasing earlier would shift the
    // indexes that pair clients with entries.
    std::erase_if(clients, [](const Client& client) { return client.fd < 0; });
  }
  for (auto& client : clients) ::close(client.fd);
}

}  // namespace korvane::bench
