// The stand-in's TLS material, made on first use and never committed: a CA
// (ca.pem, ca-key.pem) that dev and test builds trust, and a loopback server
// certificate (server.pem, server-key.pem) signed by it.
#pragma once

#include <filesystem>
#include <string>

namespace standin {

struct TlsFiles {
  std::filesystem::path ca_cert;
  std::filesystem::path server_cert;
  std::filesystem::path server_key;
};

// Creates whatever is missing in `dir` (under a file lock, so parallel test
// processes share one CA). Throws std::runtime_error on failure.
TlsFiles ensure_tls_files(const std::filesystem::path& dir);

}  // namespace standin
