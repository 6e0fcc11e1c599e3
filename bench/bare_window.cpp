// The reference of the start-up bench: a bare GTK 3 + WebKitGTK window that opens `url` once
// something accepts connections on 127.0.0.1:`port`, with `start_script` run at each page's
// document start. It prints the page's `window.__landingPaintedAt` and the start of its
// navigation (epoch ms) once the page has set the first, and ends.
//     bare_window URL PORT START_SCRIPT
#include <arpa/inet.h>
#include <gtk/gtk.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct Bare {
    WebKitWebView* view = nullptr;
    std::string url;
    int port = 0;
};

bool port_listens(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool accepted = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return accepted;
}

gboolean poll_port(gpointer data) {
    auto* bare = static_cast<Bare*>(data);
    if (!port_listens(bare->port)) return G_SOURCE_CONTINUE;
    webkit_web_view_load_uri(bare->view, bare->url.c_str());
    return G_SOURCE_REMOVE;
}

gboolean poll_landing(gpointer data) {
    auto* bare = static_cast<Bare*>(data);
    webkit_web_view_evaluate_javascript(
        bare->view, "window.__landingPaintedAt ? [window.__landingPaintedAt, performance.timeOrigin] : 0", -1, nullptr, nullptr, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer) {
            JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
            if (value == nullptr) return;
            static bool printed = false;  // answers to earlier polls may still be on their way
            if (!jsc_value_is_array(value) || printed) {
                g_object_unref(value);
                return;
            }
            printed = true;
            JSCValue* painted = jsc_value_object_get_property_at_index(value, 0);
            JSCValue* navigated = jsc_value_object_get_property_at_index(value, 1);
            std::printf("%.0f %.0f\n", jsc_value_to_double(painted), jsc_value_to_double(navigated));
            g_object_unref(painted);
            g_object_unref(navigated);
            g_object_unref(value);
            std::fflush(stdout);
            gtk_main_quit();
        },
        nullptr);
    return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: bare_window URL PORT START_SCRIPT\n");
        return 2;
    }
    gtk_init(&argc, &argv);
    std::ostringstream script;
    script << std::ifstream(argv[3]).rdbuf();

    Bare bare{nullptr, argv[1], std::atoi(argv[2])};
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    WebKitUserScript* start = webkit_user_script_new(script.str().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, start);
    webkit_user_script_unref(start);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1600, 1000);
    bare.view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(content));
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(bare.view));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);

    g_timeout_add(50, poll_port, &bare);
    g_timeout_add(50, poll_landing, &bare);
    gtk_main();
    return 0;
}
