// GTK, GIO and libsecret implementations of the platform services.
#pragma once

#include <webkit2/webkit2.h>

#include "platform/services.hpp"
#include "platform/xdg_app_data.hpp"

namespace kestrane::platform::gtk {

class GtkSecretStore final : public SecretStore {
 public:
  Result<std::optional<std::string>> load() override;
  Result<Unit> save(const std::string& secret) override;
  Result<Unit> remove() override;
};

class GtkFileDialogs final : public FileDialogs {
 public:
  std::optional<std::filesystem::path> save_file(const std::string& title, const std::string& suggested_name,
                                                 const std::vector<FileFilter>& filters) override;
  std::optional<std::filesystem::path> open_file(const std::string& title,
                                                 const std::vector<FileFilter>& filters) override;
};

class GioUrlOpener final : public UrlOpener {
 public:
  Result<Unit> open(const std::string& url) override;
};

class GtkWebWindow final : public WebWindow {
 public:
  void attach(WebKitWebView* view) { view_ = view; }
  WebKitWebView* view() const { return view_; }
  Result<Unit> print(Orientation orientation) override;

 private:
  WebKitWebView* view_ = nullptr;
};

}  // namespace kestrane::platform::gtk
