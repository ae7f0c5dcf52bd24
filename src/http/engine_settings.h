#pragma once

#include <cstddef>
#include <string>

#include "http/body_limit.h"

namespace korvane {

// What one engine applies to every call it makes.
struct EngineSettings {
  // Answers whose body passes this fail (body_limit.h).
  std::size_t maxBodyBytes = kMaxResponseBodyBytes;
  // Certificates (PEM) trusted in place of the system's store; empty for the system's. The
  // app leaves it empty; tests trust the certificate their own TLS servers make.
  std::string trustedCertificatesPem;
  // Bytes of an answer read live that wait for the page before its transfer pauses.
  std::size_t streamBufferBytes = std::size_t{1} << 20;
};

}  // namespace korvane
