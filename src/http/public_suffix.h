#pragma once

#include <string_view>

namespace korvane {

// Whether a domain (lower case, no trailing dot) is a public suffix such as "com", "co.uk" or
// "github.io", under which anyone may register a name: a cookie may not be set for one, or it
// would reach every site beneath it. Answered by libpsl from the public suffix list, its
// private section included, and a name of one label counts as one, as browsers count it.
bool isPublicSuffix(std::string_view domain);

}  // namespace korvane
