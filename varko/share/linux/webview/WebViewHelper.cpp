// dunkora-webview: the like dialog's web view, in a process of its own so that GTK and WebKit are
// loaded only when a dialog is made, never by the game at start-up. It speaks to the game over the
// socket given as its first argument (frames of WebViewMessages) and quits when the game closes it.
// Its window is the web view alone, inset in the game's window with rounded corners and a hole for
// the game's close button; the game draws the backdrop and the button itself.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <glib-unix.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "varko/share/LikedButtonScan.h"
#include "varko/share/linux/WebViewMessages.h"

namespace {

using varko::WebViewMessages;

constexpr int kCornerRadius = 10;
constexpr int kSpinnerSide = 37;
constexpr guint kFollowMillis = 50;

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

struct Helper {
    int socket = -1;
    varko::WebViewFrameReader reader;
    varko::WebViewPlacement placement;
    bool opened = false;
    Rect dialog;  // in root coordinates
    GtkWidget* window = nullptr;
    GtkWidget* webView = nullptr;
    GtkWidget* spinner = nullptr;
    bool spinning = false;
};

Helper helper;

// When the variable DUNKORA_WEBVIEW_TRACE names a file, each load the view starts, commits or
// gives up is added to it, a line each ("started URI"): what a page made the view load, for checks
// and for finding out what a page did.
FILE* loadTrace = nullptr;

void traceLoad(const char* what, const char* uri) {
    if (loadTrace == nullptr) return;
    std::fprintf(loadTrace, "%s %s\n", what, uri != nullptr ? uri : "");
    std::fflush(loadTrace);
}

void quit() { gtk_main_quit(); }

void send(std::uint8_t type, const std::string& body = {}) {
    const std::string bytes = WebViewMessages::frame(type, body);
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(helper.socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            quit();
            return;
        }
        sent += static_cast<std::size_t>(n);
    }
}

Rect webRect(const Rect& dialog) {
    return {static_cast<int>(std::lround(dialog.width * 0.05)), static_cast<int>(std::lround(dialog.height * 0.05)),
            static_cast<int>(std::lround(dialog.width * 0.9)), static_cast<int>(std::lround(dialog.height * 0.9))};
}

// The part of the game's round close button that lies over the web view, as rows of rectangles:
// the button is centred on the view's top-left corner, so this is a quarter of its disc.
cairo_region_t* holeShape(const Rect& dialog) {
    const double radiusX = dialog.width * (helper.placement.holeWidth / 10000.0) / 2;
    const double radiusY = dialog.height * (helper.placement.holeHeight / 10000.0) / 2;
    cairo_region_t* region = cairo_region_create();
    for (int y = 0; y + 0.5 < radiusY; ++y) {
        const double across = (y + 0.5) / radiusY;
        const int width = static_cast<int>(std::lround(radiusX * std::sqrt(1.0 - across * across)));
        if (width <= 0) continue;
        const cairo_rectangle_int_t row{0, y, width, 1};
        cairo_region_union_rectangle(region, &row);
    }
    return region;
}

// The rounded rectangle as rows of rectangles, less the hole.
cairo_region_t* windowShape(int width, int height, const cairo_region_t* hole) {
    cairo_region_t* region = cairo_region_create();
    const int r = std::min({kCornerRadius, width / 2, height / 2});
    for (int y = 0; y < height; ++y) {
        int inset = 0;
        const int fromEdge = std::min(y, height - 1 - y);
        if (fromEdge < r) {
            const double dy = r - fromEdge - 0.5;
            inset = static_cast<int>(std::ceil(r - std::sqrt(std::max(0.0, r * r - dy * dy))));
        }
        const cairo_rectangle_int_t row{inset, y, width - 2 * inset, 1};
        cairo_region_union_rectangle(region, &row);
    }
    cairo_region_subtract(region, hole);
    return region;
}

bool readDialogRect(Rect& out) {
    if (helper.placement.gameWindow == 0) {
        out = {helper.placement.x, helper.placement.y, helper.placement.width, helper.placement.height};
        return true;
    }
    GdkDisplay* display = gdk_display_get_default();
    if (!GDK_IS_X11_DISPLAY(display)) return false;
    Display* x = gdk_x11_display_get_xdisplay(display);
    gdk_x11_display_error_trap_push(display);
    XWindowAttributes attributes{};
    int rootX = 0, rootY = 0;
    Window child = 0;
    const Window game = helper.placement.gameWindow;
    const bool ok = XGetWindowAttributes(x, game, &attributes) != 0 &&
        XTranslateCoordinates(x, game, DefaultRootWindow(x), 0, 0, &rootX, &rootY, &child) != 0;
    if (gdk_x11_display_error_trap_pop(display) != 0 || !ok) return false;
    out = {rootX, rootY, attributes.width, attributes.height};
    return true;
}

void place() {
    const Rect web = webRect(helper.dialog);
    gtk_window_move(GTK_WINDOW(helper.window), helper.dialog.x + web.x, helper.dialog.y + web.y);
    gtk_widget_set_size_request(helper.webView, web.width, web.height);
    gtk_window_resize(GTK_WINDOW(helper.window), web.width, web.height);
    // Through the widget, which keeps the shape and sets it again whenever GTK maps the window.
    cairo_region_t* hole = holeShape(helper.dialog);
    cairo_region_t* shape = windowShape(web.width, web.height, hole);
    gtk_widget_shape_combine_region(helper.window, shape);
    gtk_widget_input_shape_combine_region(helper.window, shape);
    cairo_region_destroy(shape);
    cairo_region_destroy(hole);
}

// The game's window moves and changes size under the dialog; the web view follows it.
gboolean follow(gpointer) {
    Rect now;
    if (!readDialogRect(now)) {
        quit();
        return G_SOURCE_REMOVE;
    }
    if (!(now == helper.dialog)) {
        helper.dialog = now;
        place();
    }
    return G_SOURCE_CONTINUE;
}

void onRealize(GtkWidget*, gpointer) {
    place();
    if (helper.placement.gameWindow == 0) return;
    GdkDisplay* display = gdk_display_get_default();
    if (!GDK_IS_X11_DISPLAY(display)) return;
    // Kept above the game by the window manager, as a dialog of its window.
    GdkWindow* game = gdk_x11_window_foreign_new_for_display(display, helper.placement.gameWindow);
    if (game != nullptr) {
        gdk_window_set_transient_for(gtk_widget_get_window(helper.window), game);
        g_object_unref(game);
    }
}

gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        return FALSE;
    }
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    static constexpr char kScheme[] = "event:";
    if (uri == nullptr || g_ascii_strncasecmp(uri, kScheme, sizeof kScheme - 1) != 0) return FALSE;
    // Not loaded; the game decides what the text means. A long one is cut one byte past the
    // longest name the game reads, so it cannot pass for a short one.
    webkit_policy_decision_ignore(decision);
    const char* name = uri + sizeof kScheme - 1;
    send(WebViewMessages::kEvent, std::string(name, strnlen(name, WebViewMessages::kMaxEventName + 1)));
    return TRUE;
}

// Until a page arrives the view is dark, as the backdrop around it, so the white spinner shows on
// it; a page that sets no background of its own gets the usual white.
constexpr GdkRGBA kEmptyViewColour{0.0, 0.0, 0.0, 1.0};
constexpr GdkRGBA kPageColour{1.0, 1.0, 1.0, 1.0};

void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event == WEBKIT_LOAD_STARTED) traceLoad("started", webkit_web_view_get_uri(view));
    if (event == WEBKIT_LOAD_REDIRECTED) traceLoad("redirected", webkit_web_view_get_uri(view));
    if (event == WEBKIT_LOAD_COMMITTED) {
        traceLoad("committed", webkit_web_view_get_uri(view));
        webkit_web_view_set_background_color(view, &kPageColour);
    }
    if (event == WEBKIT_LOAD_FINISHED) send(WebViewMessages::kLoaded);
}

gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer) {
    traceLoad("failed", uri);
    // A load given up for a newer one, or stopped because a page event was not loaded, is no
    // failure of the page.
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
        g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
        return TRUE;
    }
    send(WebViewMessages::kFailed);
    return TRUE;
}

// The dialog as the player sees it, drawn into one picture of its size: the backdrop, the web view
// with its rounded corners, the backdrop again where the game's close button covers it.
void onSnapshot(GObject* source, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    cairo_surface_t* view = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (view == nullptr) {
        g_clear_error(&error);
        send(WebViewMessages::kChecked, std::string(1, '\0'));
        return;
    }
    const Rect dialog = helper.dialog;
    const Rect web = webRect(dialog);
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, dialog.width, dialog.height);
    cairo_t* cr = cairo_create(picture);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.8);
    cairo_paint(cr);
    cairo_new_sub_path(cr);
    const double r = kCornerRadius;
    cairo_arc(cr, web.x + web.width - r, web.y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, web.x + web.width - r, web.y + web.height - r, r, 0, M_PI / 2);
    cairo_arc(cr, web.x + r, web.y + web.height - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, web.x + r, web.y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, view, web.x, web.y);
    cairo_paint(cr);
    cairo_reset_clip(cr);
    cairo_region_t* hole = holeShape(dialog);
    for (int i = 0; i < cairo_region_num_rectangles(hole); ++i) {
        cairo_rectangle_int_t row;
        cairo_region_get_rectangle(hole, i, &row);
        cairo_rectangle(cr, web.x + row.x, web.y + row.y, row.width, row.height);
    }
    cairo_region_destroy(hole);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.8);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(picture);
    cairo_surface_destroy(view);

    // Cairo keeps premultiplied native-endian words; the scan reads bytes red, green, blue, alpha.
    const int stride = cairo_image_surface_get_stride(picture);
    const unsigned char* data = cairo_image_surface_get_data(picture);
    std::vector<unsigned char> rgba(static_cast<std::size_t>(dialog.width) * dialog.height * 4);
    for (int y = 0; y < dialog.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < dialog.width; ++x) {
            const std::uint32_t p = row[x];
            unsigned char* out = &rgba[(static_cast<std::size_t>(y) * dialog.width + x) * 4];
            out[0] = static_cast<unsigned char>(p >> 16);
            out[1] = static_cast<unsigned char>(p >> 8);
            out[2] = static_cast<unsigned char>(p);
            out[3] = static_cast<unsigned char>(p >> 24);
        }
    }
    cairo_surface_destroy(picture);
    const bool liked = varko::LikedButtonScan::looksLiked(rgba.data(), rgba.size() / 4);
    send(WebViewMessages::kChecked, std::string(1, liked ? '\1' : '\0'));
}

void open() {
    if (!readDialogRect(helper.dialog)) {
        quit();
        return;
    }
    helper.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(helper.window), "Dunkora");
    gtk_window_set_decorated(GTK_WINDOW(helper.window), FALSE);
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(helper.window), TRUE);
    gtk_window_set_skip_pager_hint(GTK_WINDOW(helper.window), TRUE);
    gtk_window_set_type_hint(GTK_WINDOW(helper.window), GDK_WINDOW_TYPE_HINT_DIALOG);
    if (helper.placement.gameWindow == 0) gtk_window_set_position(GTK_WINDOW(helper.window), GTK_WIN_POS_CENTER);
    g_signal_connect(helper.window, "realize", G_CALLBACK(onRealize), nullptr);
    g_signal_connect(helper.window, "delete-event", G_CALLBACK(gtk_true), nullptr);

    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, "window { background-color: black; } spinner { color: white; }", -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);

    GtkWidget* overlay = gtk_overlay_new();
    helper.webView = webkit_web_view_new();
    webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(helper.webView), &kEmptyViewColour);
    g_signal_connect(helper.webView, "decide-policy", G_CALLBACK(onDecidePolicy), nullptr);
    g_signal_connect(helper.webView, "load-changed", G_CALLBACK(onLoadChanged), nullptr);
    g_signal_connect(helper.webView, "load-failed", G_CALLBACK(onLoadFailed), nullptr);
    gtk_container_add(GTK_CONTAINER(overlay), helper.webView);
    helper.spinner = gtk_spinner_new();
    gtk_widget_set_size_request(helper.spinner, kSpinnerSide, kSpinnerSide);
    gtk_widget_set_halign(helper.spinner, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(helper.spinner, GTK_ALIGN_CENTER);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), helper.spinner);
    gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(overlay), helper.spinner, TRUE);
    gtk_spinner_start(GTK_SPINNER(helper.spinner));
    helper.spinning = true;
    gtk_container_add(GTK_CONTAINER(helper.window), overlay);
    gtk_widget_realize(helper.window);
    if (helper.placement.gameWindow != 0) g_timeout_add(kFollowMillis, follow, nullptr);
    helper.opened = true;
}

void handle(const varko::WebViewMessage& message) {
    if (message.type == WebViewMessages::kOpen) {
        if (helper.opened || !WebViewMessages::readPlacement(message.body, helper.placement)) {
            quit();
            return;
        }
        open();
        return;
    }
    if (!helper.opened) {
        quit();
        return;
    }
    switch (message.type) {
        case WebViewMessages::kLoad:
            webkit_web_view_load_uri(WEBKIT_WEB_VIEW(helper.webView), message.body.c_str());
            break;
        case WebViewMessages::kShowWindow:
            gtk_widget_show_all(helper.window);
            if (!helper.spinning) gtk_widget_hide(helper.spinner);
            place();
            break;
        case WebViewMessages::kHideWindow:
            gtk_widget_hide(helper.window);
            break;
        case WebViewMessages::kStopSpinner:
            gtk_spinner_stop(GTK_SPINNER(helper.spinner));
            helper.spinning = false;
            gtk_widget_hide(helper.spinner);
            break;
        case WebViewMessages::kCheck:
            webkit_web_view_get_snapshot(WEBKIT_WEB_VIEW(helper.webView), WEBKIT_SNAPSHOT_REGION_VISIBLE,
                                         WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr, onSnapshot, nullptr);
            break;
        default:
            quit();
            break;
    }
}

gboolean onSocket(gint fd, GIOCondition, gpointer) {
    char bytes[4096];
    const ssize_t n = ::read(fd, bytes, sizeof bytes);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return G_SOURCE_CONTINUE;
    if (n <= 0 || !helper.reader.feed(bytes, static_cast<std::size_t>(n))) {
        quit();
        return G_SOURCE_REMOVE;
    }
    varko::WebViewMessage message;
    while (helper.reader.next(message)) handle(message);
    if (helper.reader.broken()) {
        quit();
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    helper.socket = std::atoi(argv[1]);
    // Over the game's X11 window the helper must speak X11 too, even in a Wayland session.
    if (argc >= 3 && std::strcmp(argv[2], "x11") == 0) setenv("GDK_BACKEND", "x11", 1);
    if (const char* trace = std::getenv("DUNKORA_WEBVIEW_TRACE")) loadTrace = std::fopen(trace, "ae");
    if (!gtk_init_check(&argc, &argv)) return 1;
    g_unix_fd_add(helper.socket, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), onSocket, nullptr);
    gtk_main();
    return 0;
}
