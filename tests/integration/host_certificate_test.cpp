// The check the window makes before its web view accepts the stand-in's
// certificate: only a certificate that the named CA signed for the named host
// passes, through the real TLS back end of GLib. The certificates are made by
// the openssl tool in a fresh folder.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/gtk/gtk_app.hpp"

namespace kestrane::platform::gtk {
namespace {

namespace fs = std::filesystem;

class HostCertificateTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("kestrane-host-certificate-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const char* ca : {"ca", "other-ca"}) {
      run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -subj /CN=" +
          std::string(ca) +
          " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign -keyout " +
          at(std::string(ca) + "-key.pem") + " -out " + at(std::string(ca) + ".pem"));
    }
    std::ofstream(at("server.ext")) << "subjectAltName=IP:127.0.0.1,DNS:localhost\n"
                                       "basicConstraints=critical,CA:FALSE\n"
                                       "extendedKeyUsage=serverAuth\n";
    run("openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj /CN=127.0.0.1 -keyout " +
        at("server-key.pem") + " -out " + at("server.csr"));
    run("openssl x509 -req -days 2 -in " + at("server.csr") + " -CA " + at("ca.pem") + " -CAkey " +
        at("ca-key.pem") + " -CAcreateserial -extfile " + at("server.ext") + " -out " + at("server.pem"));
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  static std::string at(const std::string& name) { return (dir_ / name).string(); }

  static void run(const std::string& command) {
    ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
  }

  static inline fs::path dir_;
};

TEST_F(HostCertificateTest, AcceptsTheCertificateItsCaSignedForTheHost) {
  EXPECT_EQ(host_certificate_problem({"127.0.0.1", at("server.pem"), at("ca.pem")}), "");
}

TEST_F(HostCertificateTest, RefusesAnyOtherHostCaCertificateOrUnreadableFile) {
  struct Case {
    const char* why;
    HostCertificate trust;
  };
  const Case cases[] = {
      {"another host", {"example.org", at("server.pem"), at("ca.pem")}},
      {"another CA", {"127.0.0.1", at("server.pem"), at("other-ca.pem")}},
      {"the other CA's own certificate", {"127.0.0.1", at("other-ca.pem"), at("ca.pem")}},
      {"no certificate file", {"127.0.0.1", at("missing.pem"), at("ca.pem")}},
      {"no CA file", {"127.0.0.1", at("server.pem"), at("missing.pem")}},
      {"a key instead of a certificate", {"127.0.0.1", at("server.csr"), at("ca.pem")}},
  };
  for (const auto& c : cases) EXPECT_NE(host_certificate_problem(c.trust), "") << c.why;
}

}  // namespace
}  // namespace kestrane::platform::gtk
