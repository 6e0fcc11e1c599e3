// The custom URI scheme that serves the embedded page to the web view.
#include "window/asset_protocol.h"
#include "window/gtk/main_window.h"

namespace ostrelo::window::gtk {
namespace {

void answer_request(WebKitURISchemeRequest* request, gpointer user_data) {
    const auto* store = static_cast<const manifest::EmbeddedAssetStore*>(user_data);
    const char* path = webkit_uri_scheme_request_get_path(request);
    AssetAnswer answer = answer_asset_request(*store, path != nullptr ? path : "/");

    auto* body = new std::vector<unsigned char>(std::move(answer.body));
    GBytes* bytes = g_bytes_new_with_free_func(
        body->data(), body->size(), [](gpointer p) { delete static_cast<std::vector<unsigned char>*>(p); }, body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer.status), nullptr);
    webkit_uri_scheme_response_set_content_type(response, answer.content_type.c_str());
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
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
