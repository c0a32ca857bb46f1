#include "platform/gtk/pending_reply.hpp"

#include "platform/gtk/handles.hpp"
#include "platform/gtk/main_thread.hpp"

namespace kestrane::platform::gtk {

void PendingReply::send_error(const std::string& text) {
  if (!reply) return;
  webkit_script_message_reply_return_error_message(reply, text.c_str());
  release();
}

void PendingReply::send_json(JSCContext* context, const std::string& text) {
  if (!reply) return;
  JSCValue* value = jsc_value_new_from_json(context, text.c_str());
  if (!value) {
    send_error("INTERNAL_ERROR");
    return;
  }
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
  release();
}

void PendingReply::send_late(std::string text) {
  auto* job = new LateAnswer{shared_from_this(), std::move(text)};
  webkit_web_view_evaluate_javascript(view, "0", -1, kReplyWorld, nullptr, nullptr, &PendingReply::on_context,
                                      job);
}

void PendingReply::on_context(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<LateAnswer> job(static_cast<LateAnswer*>(data));
  GError* error = nullptr;
  JSCValue* probe = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (!probe) {
    GErrorPtr owned(error);
    // The page is gone or cannot run a script; an answer has nowhere to go.
    job->pending->send_error("INTERNAL_ERROR");
    return;
  }
  if (job->pending->alive->load()) job->pending->send_json(jsc_value_get_context(probe), job->text);
  g_object_unref(probe);
}

void PendingReply::release() {
  WebKitScriptMessageReply* r = std::exchange(reply, nullptr);
  if (!r) return;
  if (on_main_thread()) {
    webkit_script_message_reply_unref(r);
  } else {
    post_to_main([r] { webkit_script_message_reply_unref(r); });
  }
}

}  // namespace kestrane::platform::gtk
