// Image sniffing, the image address allow-list and the shared answers.
#include <gtest/gtest.h>

#include "api/images.hpp"

namespace kestrane::api {
namespace {

std::string bytes(std::initializer_list<int> b) {
  std::string out;
  for (int c : b) out += static_cast<char>(c);
  return out;
}

TEST(SniffImageType, ByTheFirstBytesOnly) {
  EXPECT_EQ(sniff_image_type(bytes({0xFF, 0xD8, 0xFF}))->mime, "image/jpeg");
  EXPECT_FALSE(sniff_image_type(bytes({0xFF, 0xD8})));
  const std::string png = bytes({0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A});
  EXPECT_EQ(sniff_image_type(png)->file_name, "photo.png");
  EXPECT_FALSE(sniff_image_type(png.substr(0, 7)));
  const std::string webp = "RIFF" + bytes({1, 2, 3, 4}) + "WEBP";
  EXPECT_EQ(sniff_image_type(webp)->mime, "image/webp");
  EXPECT_EQ(sniff_image_type(webp)->file_name, "photo.webp");
  EXPECT_FALSE(sniff_image_type(webp.substr(0, 11)));
  EXPECT_FALSE(sniff_image_type("RIFF" + bytes({1, 2, 3, 4}) + "WAVE"));
  EXPECT_FALSE(sniff_image_type("GIF89a........"));
  EXPECT_FALSE(sniff_image_type(""));
}

TEST(DataUrl, StandardPaddedBase64) {
  EXPECT_EQ(make_data_url("image/png", "\xFF\xFE\x01"), "data:image/png;base64,//4B");
  EXPECT_EQ(make_data_url("image/jpeg", "ab"), "data:image/jpeg;base64,YWI=");
}

const ImageHostPolicy kPolicy{{"api.kestrane.app", "api-test.kestrane.app", "cdn.kestrane.app"},
                              {"objects.example.com"}};

TEST(ValidateImageUrl, Table) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"https://cdn.kestrane.app/a/b.png?x=1#f", true},
      {"https://CDN.Kestrane.APP/a.png", true},
      {"https://cdn.kestrane.app:443/a.png", true},
      {"https://bucket.objects.example.com/a.png", true},
      {"https://a.b.objects.example.com/a.png", true},
      {"  https://api-test.kestrane.app/x  ", true},
      {"https://cdn%2Ekestrane.app/a.png", true},
      {"https:cdn.kestrane.app/a.png", true},
      {"http://cdn.kestrane.app/a.png", false},
      {"https://user@cdn.kestrane.app/a.png", false},
      {"https://:secret@cdn.kestrane.app/a.png", false},
      {"https://cdn.kestrane.app:8443/a.png", false},
      {"https://evil.example.org/a.png", false},
      {"https://objects.example.com/a.png", false},
      {"https://badobjects.example.com/a.png", false},
      {"https://cdn.kestrane.app./a.png", false},
      {"https://cdn.kestrane.app.evil.org/a.png", false},
      {"https://203.0.113.7/a.png", false},
      {"https://[::1]/a.png", false},
      {"https://cdn.kestrane.app:99999/a.png", false},
      {"/relative/a.png", false},
      {"javascript:alert(1)", false},
      {"", false},
  };
  for (const auto& [text, allowed] : cases)
    EXPECT_EQ(validate_image_url(text, kPolicy).has_value(), allowed) << text;
}

TEST(ValidateImageUrl, AnswersTheParsedAddress) {
  auto url = validate_image_url("https://CDN.kestrane.app:443/a b.png?q=1", kPolicy);
  ASSERT_TRUE(url);
  EXPECT_EQ(url->host, "cdn.kestrane.app");
  EXPECT_EQ(url->href(), "https://cdn.kestrane.app/a%20b.png?q=1");
}

// One policy for each kind of picture: the pictures of the records (feedback
// pictures, palm and face photos) and the avatar, which alone admits the
// documentation site; both admit the object-storage domain's subdomains.
TEST(ImageHostPolicies, EachKindOfPictureItsHosts) {
  const ImageHostSettings hosts{"api-test.kestrane.app, cdn.kestrane.app,*.media.example",
                                "objects.kestrane.app", "https://docs.kestrane.app"};
  const ApiSettings server = ApiSettings::of("https://api.kestrane.app");
  const ImageHostPolicy pictures = picture_host_policy(server, hosts);
  const ImageHostPolicy avatars = avatar_host_policy(server, hosts);
  struct Case {
    std::string url;
    bool picture, avatar;
  };
  const std::vector<Case> cases = {
      {"https://bucket.objects.kestrane.app/p/a.jpg", true, true},
      {"https://a.b.objects.kestrane.app/p/a.jpg", true, true},
      {"https://objects.kestrane.app/p/a.jpg", false, false},
      {"https://evilobjects.kestrane.app/p/a.jpg", false, false},
      {"https://api.kestrane.app/media/a.jpg", true, true},
      {"https://api-test.kestrane.app/media/a.jpg", true, true},
      {"https://cdn.kestrane.app/a.jpg", true, true},
      {"https://one.media.example/a.jpg", true, true},
      {"https://docs.kestrane.app/a.jpg", false, true},
      {"https://evil.example.org/a.jpg", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(allowed_image_url(server, c.url, pictures).has_value(), c.picture) << c.url;
    EXPECT_EQ(allowed_image_url(server, c.url, avatars).has_value(), c.avatar) << c.url;
  }
  // The build's own settings name the object-storage domain for both.
  const std::string storage(ImageHostSettings::from_build().object_storage_domain);
  EXPECT_TRUE(
      allowed_image_url(server, "https://bucket." + storage + "/p/a.jpg", picture_host_policy(server)));
  EXPECT_TRUE(
      allowed_image_url(server, "https://bucket." + storage + "/p/a.jpg", avatar_host_policy(server)));
}

// Another port is allowed on the API server's own origin alone, and the
// bearer token goes to that exact origin only: not to another port of its
// host, not to another image host.
TEST(ImageDownloads, OtherPortsAndTheBearerOnlyOnTheApiOrigin) {
  const ImageHostSettings hosts{"127.0.0.1,cdn.kestrane.app", "objects.kestrane.app", ""};
  const ApiSettings server = ApiSettings::of("https://127.0.0.1:18443");
  const ImageHostPolicy policy = picture_host_policy(server, hosts);
  struct Case {
    std::string url;
    bool allowed, bearer;
  };
  const std::vector<Case> cases = {
      {"https://127.0.0.1:18443/media/a.jpg", true, true},
      {"https://127.0.0.1/media/a.jpg", true, false},
      {"https://127.0.0.1:443/media/a.jpg", true, false},
      {"https://127.0.0.1:18444/media/a.jpg", false, false},
      {"http://127.0.0.1:18443/media/a.jpg", false, false},
      {"https://cdn.kestrane.app/a.jpg", true, false},
      {"https://bucket.objects.kestrane.app/a.jpg", true, false},
      {"https://bucket.objects.kestrane.app:18443/a.jpg", false, false},
  };
  const ImageDownloadRule rule{1, 100, "NETWORK", "FAILED", "SIZE", "TYPE"};
  for (const auto& c : cases) {
    auto url = allowed_image_url(server, c.url, policy);
    ASSERT_EQ(url.has_value(), c.allowed) << c.url;
    if (!url) continue;
    const ServerCommand command = image_download_command(server, *url, "token-token-token-token-1", rule);
    EXPECT_EQ(command.has_header("authorization"), c.bearer) << c.url;
    EXPECT_EQ(command.url, url->href());
    EXPECT_FALSE(command.signed_in);
    EXPECT_FALSE(command.retry);
    EXPECT_EQ(command.byte_limit, 100u);
    EXPECT_EQ(command.timeout, kImageDownloadTimeout);
  }
}

TEST(ParseUrl, HostForms) {
  EXPECT_EQ(parse_url("https://0x7f.1/")->host, "127.0.0.1");
  EXPECT_EQ(parse_url("https://ｃｄｎ.kestrane.app/")->host, "cdn.kestrane.app");
  EXPECT_EQ(parse_url("https://bücher.example/")->host, "xn--bcher-kva.example");
  EXPECT_FALSE(parse_url("https://a b/"));
  EXPECT_FALSE(parse_url("https://256.256.256.256/"));
}

TEST(SharedAnswers, FieldOrderAndNulls) {
  EXPECT_EQ(serialize_image_data_url({std::nullopt, true}), R"({"dataUrl":null,"expired":true})");
  EXPECT_EQ(serialize_image_data_url({"data:image/png;base64,AA==", false}),
            R"({"dataUrl":"data:image/png;base64,AA==","expired":false})");
  EXPECT_EQ(serialize_record_report_generation({std::nullopt, 42, -1}),
            R"({"estimatedEndTime":null,"recordId":42,"status":-1})");
  EXPECT_EQ(serialize_record_report_generation({"2025-01-01T00:00:00.000Z", 7, 1}),
            R"({"estimatedEndTime":"2025-01-01T00:00:00.000Z","recordId":7,"status":1})");
}

}  // namespace
}  // namespace kestrane::api
