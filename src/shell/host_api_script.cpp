#include "shell/host_api_script.h"

#include <stdexcept>

#include "assets/embedded_assets.h"
#include "base/json.h"
#include "bridge/bulk_transfer.h"

namespace korvane {

std::string hostApiScript(const PageSecret& secret, int bulkPort) {
  auto body = loadHostFile("/host_api.js");
  // Built in by the same build as this code: missing only in a broken build.
  if (!body) throw std::logic_error("host_api.js is not built into the executable");
  Json settings = {
      {"bulkThreshold", kBulkThreshold},
      {"secret", secret.value()},
      {"answerUrl", bulkPort > 0 ? "http://127.0.0.1:" + std::to_string(bulkPort) + "/bulk"
                                 : std::string("korvane://app/bulk")}};
  // A function of its own keeps the file's names out of the page's global scope.
  return "(function (hostSettings) {\n" + *body + "\n})(" + settings.dump() + ");\n";
}

}  // namespace korvane
