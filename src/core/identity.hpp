// Who the program is and where its page lives: the constants every layer may
// name (the credential store's label, the app-data folder, the request
// headers, the window's own origin).
#pragma once

#include <string_view>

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

}  // namespace kestrane
