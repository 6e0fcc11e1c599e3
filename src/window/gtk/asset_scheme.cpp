// The custom URI scheme that serves the embedded page to the web view.
#include "window/asset_protocol.h"
#include "window/gtk/gobject_ptr.h"
#include "window/gtk/main_window.h"

namespace ostrelo::window::gtk {
namespace {

void answer_request(WebKitURISchemeRequest* request, gpointer user_data) {
    const auto* store = static_cast<const manifest::EmbeddedAssetStore*>(user_data);
    const char* path = webkit_uri_scheme_request_get_path(request);
    AssetAnswer answer = answer_asset_request(*store, path != nullptr ? path : "/");

    // The decoded buffer is handed to GLib without a copy and freed with the last reference.
    auto* body = new std::vector<unsigned char>(std::move(answer.body));
    const gint64 length = static_cast<gint64>(body->size());
    GBytes* bytes = g_bytes_new_with_free_func(
        body->data(), body->size(), [](gpointer p) { delete static_cast<std::vector<unsigned char>*>(p); }, body);
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
    g_bytes_unref(bytes);  // the stream holds its own reference
    GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), length));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer.status), nullptr);
    webkit_uri_scheme_response_set_content_type(response.get(), answer.content_type.c_str());
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void register_asset_scheme(WebKitWebContext* web_context, const manifest::AppContext& context) {
    const std::string scheme(kAssetScheme);
    // The store lives in the application context, which outlives the web context.
    webkit_web_context_register_uri_scheme(web_context, scheme.c_str(), answer_request,
                                           const_cast<manifest::EmbeddedAssetStore*>(&context.assets), nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
    // Secure, so the page gets a secure context; CORS-enabled, so module scripts load.
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace ostrelo::window::gtk
