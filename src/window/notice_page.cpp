/*
 * Builds the notice as one HTML string, passing the caller's two texts through escaping before
 * they join the fixed markup. The text is cut at its line breaks and each piece is escaped and
 * wrapped on its own, while the button label is escaped and put in a link, which is left out for
 * an empty label.
 */
#include "window/notice_page.h"

namespace ostrelo::window {
namespace {

// One pass over the input, so the '&' of an entity just written is not escaped again: "<b" gives
// "&lt;b".
std::string escape_html(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

// One paragraph per line of `text`.
std::string paragraphs(std::string_view text) {
    std::string out;
    for (;;) {
        const std::size_t end = text.find('\n');
        out += "<p>" + escape_html(text.substr(0, end)) + "</p>";
        // Must come before the cut: npos + 1 wraps to 0, which would remove nothing and loop
        // forever. A text ending in a line break gets a last, empty paragraph, and an empty text
        // gives "<p></p>".
        if (end == std::string_view::npos) return out;
        text.remove_prefix(end + 1);
    }
}

}  // namespace

std::string notice_page(std::string_view text, std::string_view button) {
    // The policy keeps the notice from fetching anything, whatever a later edit puts in it.
    return "<!doctype html><html><head><meta charset=\"utf-8\">"
           "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">"
           "<title>Ostrelo</title><style>"
           "html,body{margin:0;height:100%;background:#0f0f0f;color:#e6e6e6}"
           "body{display:flex;flex-direction:column;gap:20px;align-items:center;justify-content:center;"
           "font:15px/1.5 system-ui,sans-serif}"
           "p{max-width:40em;margin:0;padding:0 32px;overflow-wrap:anywhere}"
           "a{padding:8px 16px;border-radius:6px;background:#2d6cdf;color:#fff;text-decoration:none}"
           "</style></head><body>" +
           paragraphs(text) +
           (button.empty() ? std::string()
                           : "<a href=\"" + std::string(kNoticeButtonUri) + "\">" + escape_html(button) + "</a>") +
           "</body></html>";
}

}  // namespace ostrelo::window
