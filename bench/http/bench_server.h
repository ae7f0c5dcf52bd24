#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>

namespace korvane::bench {

// A loopback HTTP server on one poll loop, for load that a thread per connection would
// distort: every request gets the same 200 answer after `delay`, with a body of
// `bodySize` ASCII bytes generated as it is written (never held whole in memory).
class BenchServer {
 public:
  BenchServer(std::size_t bodySize, std::chrono::milliseconds delay);
  ~BenchServer();
  BenchServer(const BenchServer&) = delete;
  BenchServer& operator=(const BenchServer&) = delete;

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/bench"; }

 private:
  void run();

  int listener_ = -1;
  int port_ = 0;
  std::size_t bodySize_;
  std::chrono::milliseconds delay_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace korvane::bench
