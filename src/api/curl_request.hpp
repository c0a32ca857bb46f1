// The libcurl side of one request, shared by every way a request is sent:
// the handle aliases and the options every server request carries (6 s to
// connect, the command's total timeout, no redirects, HTTPS/1.1 only, the
// system trust store plus a dev build's one extra CA), its headers in order
// and its body.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <string>

#include "api/http.hpp"
#include "core/result.hpp"

namespace kestrane::api {

struct EasyCleanup {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct MultiCleanup {
  void operator()(CURLM* h) const { curl_multi_cleanup(h); }
};
struct SlistFree {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct MimeFree {
  void operator()(curl_mime* m) const { curl_mime_free(m); }
};
using EasyPtr = std::unique_ptr<CURL, EasyCleanup>;
using MultiPtr = std::unique_ptr<CURLM, MultiCleanup>;
using SlistPtr = std::unique_ptr<curl_slist, SlistFree>;
using MimePtr = std::unique_ptr<curl_mime, MimeFree>;

// What the handle points into while the request runs.
struct EasyParts {
  SlistPtr header_list;
  MimePtr mime;
  std::string body;
};

void curl_global_once();

// Sets the options, headers and body of `request` on `h`. The write and
// header callbacks are the caller's.
Result<Unit> prepare_easy(CURL* h, const ApiRequest& request, std::chrono::milliseconds total_timeout,
                          const std::string& extra_ca_file, EasyParts& parts);

}  // namespace kestrane::api
