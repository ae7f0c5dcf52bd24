#include "http/public_suffix.h"

#include <libpsl.h>

#include <string>

namespace korvane {
namespace {

// The newer of libpsl's built-in list and the system's copy, loaded once; never freed, as
// answers may be asked for until the process ends.
const psl_ctx_t* suffixList() {
  static const psl_ctx_t* list = [] {
    const psl_ctx_t* latest = psl_latest(nullptr);
    return latest ? latest : psl_builtin();
  }();
  return list;
}

}  // namespace

bool isPublicSuffix(std::string_view domain) {
  if (domain.empty()) return true;
  const psl_ctx_t* list = suffixList();
  // Without any list every name of one label is still refused.
  if (!list) return domain.find('.') == std::string_view::npos;
  std::string name(domain);
  return psl_is_public_suffix2(list, name.c_str(), PSL_TYPE_ANY) != 0;
}

}  // namespace korvane
