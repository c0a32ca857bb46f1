// The shell's compiled-in configuration: identity, the one window, the
// content security policy and the packaged front end. Built once at start-up
// on its own thread, immutable afterwards.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/assets.hpp"

namespace kestrane {

namespace identity {
inline constexpr std::string_view product_name = "Kestrane";
inline constexpr std::string_view version = "1.0.1";
inline constexpr std::string_view identifier = "org.bellwarth.native.app.pirl";
inline constexpr std::string_view package_name = "pirl-desktop";
inline constexpr std::string_view package_description =
    "Kestrane professional metaphysics workspace for macOS and Windows";
inline constexpr std::string_view company_name = "bellwarth";
}  // namespace identity

// The page origin. A custom scheme registered as secure, so the page is a
// secure context (crypto.randomUUID, isSecureContext work as on an https page).
inline constexpr std::string_view kAppScheme = "app";
inline constexpr std::string_view kAppOrigin = "app://localhost";
inline constexpr std::string_view kDevServerUrl = "http://localhost:1430/";

struct WindowConfig {
  std::string label = "main";
  std::string title = "Kestrane \xC2\xB7 Metaphysics Workspace";
  int width = 1440;
  int height = 900;
  int min_width = 1080;
  int min_height = 720;
  bool centered = true;
  bool resizable = true;
};

using Directive = std::pair<std::string, std::vector<std::string>>;

// The eleven directives of the shipped policy (or of the development variant).
std::vector<Directive> base_policy(bool development, std::string_view docs_origin);

// Writes a policy: directives joined by "; ", sources by single spaces, with
// the script digests added to script-src after 'self'.
std::string render_policy(std::vector<Directive> directives, const std::vector<std::string>& script_digests);

struct AppContext {
  WindowConfig window;
  bool development = false;
  std::string docs_origin;
  assets::AssetTable assets;
  std::vector<std::string> script_digests;

  // The policy header sent with an HTML page (the page's own digests: none).
  std::string policy_for_page(std::string_view page_key) const;
  std::string start_url() const;
};

AppContext build_app_context(const assets::AssetTable& table);

}  // namespace kestrane
