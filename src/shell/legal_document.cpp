#include "shell/legal_document.hpp"

namespace kestrane::shell {
namespace {

bool well_formed_locale(std::string_view locale) {
  if (locale.empty() || locale.size() > 16) return false;
  for (const char c : locale) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!letter && c != '-') return false;
  }
  return true;
}

}  // namespace

std::string legal_language_section(const std::optional<std::string>& locale) {
  const std::string_view code = locale && well_formed_locale(*locale) ? std::string_view(*locale) : "zh-Hans";
  if (code == "es" || code == "ja" || code == "ko" || code == "th") return "/" + std::string(code);
  if (code == "zh-Hans") return "/hans";
  if (code == "zh-Hant") return "/hant";
  return {};
}

Result<std::string> legal_document_url(std::string_view site, std::string_view document,
                                       const std::optional<std::string>& locale) {
  if (document != "agreement" && document != "privacy") return err("INVALID_LEGAL_DOCUMENT");
  std::string url(site);
  url += legal_language_section(locale);
  url += "/legal/kestrane/";
  url += document;
  return url;
}

}  // namespace kestrane::shell
