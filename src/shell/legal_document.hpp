// The user agreement and privacy policy live on the product web site; the
// shell opens them in the default browser, in the site's language section.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace kestrane::shell {

// The site's language section for a locale: "/hans", "/hant", "/es", "/ja",
// "/ko", "/th", or empty for a locale the site has no section for. An absent
// or malformed locale counts as simplified Chinese.
std::string legal_language_section(const std::optional<std::string>& locale);

// The full address, or "INVALID_LEGAL_DOCUMENT" for any name but the two.
Result<std::string> legal_document_url(std::string_view site, std::string_view document,
                                       const std::optional<std::string>& locale);

}  // namespace kestrane::shell
