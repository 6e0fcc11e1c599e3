// The reference of the start-up bench: a bare GTK 3 + WebKitGTK window on `url`, loaded as soon
// as something accepts connections on 127.0.0.1:`port` (the bench starts it once the port
// listens, so at once). It runs until it is killed.
//     bare_window URL PORT
#include <arpa/inet.h>
#include <gtk/gtk.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bare_window URL PORT\n");
        return 2;
    }
    gtk_init(&argc, &argv);
    Bare bare{nullptr, argv[1], std::atoi(argv[2])};
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1600, 1000);
    bare.view = WEBKIT_WEB_VIEW(webkit_web_view_new());
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(bare.view));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);

    if (poll_port(&bare) == G_SOURCE_CONTINUE) g_timeout_add(10, poll_port, &bare);
    gtk_main();
    return 0;
}
