// The host's own notice page.
#include <gtest/gtest.h>

#include "window/notice_page.h"

namespace ostrelo::window {
namespace {

TEST(NoticePage, ShowsTheTextEscapedAndLoadsNothing) {
    // The text holds all five characters that get escaped. An ampersand produced by the escaping
    // must not be escaped again, or "&lt;" would turn into "&amp;lt;".
    const std::string page = notice_page("Port 8000 <script>alert('x')</script> & \"more\"");
    EXPECT_NE(page.find("<p>Port 8000 &lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;more&quot;</p>"),
              std::string::npos)
        << page;
    // Searched without the closing bracket, so a script tag with attributes would be found too.
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("src="), std::string::npos);
    EXPECT_EQ(page.find("href="), std::string::npos);
    // The closing quote is left out because more directives may follow this one.
    EXPECT_NE(page.find("content=\"default-src 'none'"), std::string::npos);
    EXPECT_NE(page.find("<title>Ostrelo</title>"), std::string::npos);
}

TEST(NoticePage, EachLineIsAParagraph) {
    const std::string page = notice_page("Port 8000 is held\nThe server exited");
    EXPECT_NE(page.find("<body><p>Port 8000 is held</p><p>The server exited</p>"), std::string::npos) << page;
}

TEST(NoticePage, TheButtonIsALinkToTheAddressTheWindowCatches) {
    const std::string page = notice_page("Server ended", "Restart <now>");
    EXPECT_NE(page.find("<a href=\"ostrelo://notice/press\">Restart &lt;now&gt;</a>"), std::string::npos) << page;
    EXPECT_EQ(page.find("<script"), std::string::npos);
    // Without a second argument the page has no link at all.
    EXPECT_EQ(notice_page("Server ended").find("<a "), std::string::npos);
}

}  // namespace
}  // namespace ostrelo::window
