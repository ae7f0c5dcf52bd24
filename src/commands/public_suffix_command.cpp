/*
 * Filters a list of domain names down to the public suffixes, keeping order and duplicates; one
 * entry that is no string fails the whole call.
 */
#include "commands/public_suffix_command.h"

#include "http/http_syntax.h"
#include "http/public_suffix.h"

namespace korvane {
namespace {

Outcome publicSuffixes(const CommandArguments& args) {
  auto domains = args.value("domains");
  if (!domains) return domains.failure();
  if (!domains->is_array()) {
    return args.invalid("domains", describeTypeMismatch(*domains, "a list of domain names"));
  }
  Json found = Json::array();
  for (const Json& domain : *domains) {
    if (!domain.is_string()) {
      return args.invalid("domains", describeTypeMismatch(domain, "a domain name"));
    }
    const auto& name = domain.get_ref<const std::string&>();
    // Lowercased for the lookup only: Co.UK is tested as co.uk but returned as Co.UK, so the
    // caller finds its own spelling.
    if (isPublicSuffix(asciiLowercase(name))) found.push_back(name);
  }
  return found;
}

}  // namespace

void registerPublicSuffixCommand(CommandTable& table) {
  table.add("public_suffixes", publicSuffixes);
}

}  // namespace korvane
