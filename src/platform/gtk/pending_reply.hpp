// The answer to one command the page is waiting on: WebKit's reply object,
// and the script context the answer's value is built in.
#pragma once

#include <webkit2/webkit2.h>

#include <atomic>
#include <memory>
#include <string>
#include <utility>

namespace kestrane::platform::gtk {

// A command the page is waiting on.
//
// WebKit reads an answer's value in its own script context of the moment,
// whatever context the value was made in: one context it creates when it
// needs one and drops again after ten idle seconds, and every value it hands
// the shell (a message, the result of a script) lives in it. A value made in
// any other context, an older one the shell kept alive or one of its own, is
// read across two script engines and corrupts both heaps. So the shell keeps
// only the reply object (WebKit's reference to the waiting promise) and builds
// each value in a context WebKit has just handed over, in the same turn of
// the main loop as the answer: the message's own while WebKit is still
// delivering it, else the context of an empty script's result.
struct PendingReply : std::enable_shared_from_this<PendingReply> {
  PendingReply(WebKitScriptMessageReply* r, WebKitWebView* v, std::shared_ptr<std::atomic<bool>> a)
      : reply(webkit_script_message_reply_ref(r)), view(v), alive(std::move(a)) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  ~PendingReply() { release(); }

  void send_error(const std::string& text);
  void send_json(JSCContext* context, const std::string& text);
  // Builds the value in the context of an empty script's result.
  void send_late(std::string text);

  WebKitScriptMessageReply* reply;
  WebKitWebView* view;  // the framework's; used only while `alive`
  std::shared_ptr<std::atomic<bool>> alive;
  // WebKit's current context, set only while WebKit delivers the message.
  JSCContext* context_now = nullptr;

 private:
  static constexpr const char* kReplyWorld = "kestrane-reply";  // apart from the page's own scripts

  struct LateAnswer {
    std::shared_ptr<PendingReply> pending;
    std::string text;
  };

  static void on_context(GObject* source, GAsyncResult* result, gpointer data);

  // WebKit's reply objects are answered and released on the main thread.
  void release();
};

}  // namespace kestrane::platform::gtk
