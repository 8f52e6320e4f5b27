// The store's addresses: what a folder address may be, the names inside it and the hrefs of
// a listing.
#include <gtest/gtest.h>

#include "webdav/DavUrl.h"

namespace veldrin {
namespace {

// Scheme and host come out in lower case, while the path keeps its own. Origin() spells out the
// default port 443 and Text() leaves it out.
TEST(DavUrl, FolderAddressIsHttpsOrHttpWithoutLoginQueryOrFragment) {
    auto u = ParseDavUrl("HTTPS://Cloud.Example.org/remote.php/dav/files/ann/team");
    ASSERT_TRUE(u);
    EXPECT_EQ(u->Origin(), "https://cloud.example.org:443");
    EXPECT_EQ(u->Path, "/remote.php/dav/files/ann/team");
    EXPECT_EQ(u->Text(), "https://cloud.example.org/remote.php/dav/files/ann/team");
    struct Case {
        const char* url;
        const char* why;
    } bad[] = {
        {"ftp://host/team/", "https://"},
        {"https://ann:pw@host/team/", "user name or password"},
        {"https://host/team/?x=1", "query"},
        {"https://host/team/#top", "fragment"},
        {"not a url", ""},
    };
    for (const auto& c : bad) {
        std::string why;
        EXPECT_FALSE(ParseDavUrl(c.url, &why)) << c.url;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.url << ": " << why;
    }
}

TEST(DavUrl, RedirectsResolveAgainstTheAddressTheyAnswered) {
    auto base = *ParseDavUrl("https://host:8443/a/b/file.txt");
    // "/c/" replaces the whole path but keeps host and port 8443; "other.txt" replaces only the
    // last segment, file.txt; a full address replaces everything, port included.
    EXPECT_EQ(ResolveLocation(base, "/c/")->Text(), "https://host:8443/c/");
    EXPECT_EQ(ResolveLocation(base, "other.txt")->Text(), "https://host:8443/a/b/other.txt");
    EXPECT_EQ(ResolveLocation(base, "https://evil.example/x")->Origin(), "https://evil.example:443");
    EXPECT_FALSE(ResolveLocation(base, "gopher://x/"));
}

TEST(DavUrl, NamesAreCheckedAndEncoded) {
    for (const char* good : {"Projects.txt", "History/20260101.txt", "Time Use.txt", "ÆØÅ.txt"})
        EXPECT_TRUE(ValidStoreName(good)) << good;
    for (const char* bad : {"", "/abs", "a//b", "../x", "a/./b", "a\\b", "new\nline", "dir/"})
        EXPECT_FALSE(ValidStoreName(bad)) << bad;
    // The slash between folder and file stays, but "#", "?" and "%" are encoded, as they would
    // otherwise start a fragment, a query or an escape.
    EXPECT_EQ(NamePath("/team/", "Time Use.txt"), "/team/Time%20Use.txt");
    EXPECT_EQ(NamePath("/team/", "a#b?c%d"), "/team/a%23b%3Fc%25d");
    EXPECT_EQ(NamePath("/team/", "History/1.txt"), "/team/History/1.txt");
    // "%20" becomes a space, while the cut-off "%2" at the end stays as it is.
    EXPECT_EQ(PercentDecode("a%20b%2"), "a b%2");
}

// An empty name stands for the folder itself, and nullopt for whatever is not its direct member,
// such as History/1.txt. Escaped and plain spaces match alike. "..%2Fx" decodes to "../x" and
// "%2E%2E" to "..", so both are refused despite beginning with the folder's path.
TEST(DavUrl, ListingHrefsBecomeMemberNamesOfTheFolderOnly) {
    struct Case {
        const char* href;
        std::optional<std::string> name;
    } cases[] = {
        {"/my%20team/", std::string()},
        {"/my%20team", std::string()},
        {"/my%20team/Projects.txt", std::string("Projects.txt")},
        {"/my team/Time%20Use.txt", std::string("Time Use.txt")},
        {"https://host/my%20team/History/", std::string("History")},
        {"/my%20team/History/1.txt", std::nullopt},
        {"/other/Projects.txt", std::nullopt},
        {"/my%20team/..%2Fx", std::nullopt},
        {"/my%20team/%2E%2E", std::nullopt},
        {"https://host", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(MemberName(c.href, "/my%20team/"), c.name) << c.href;
}

}  // namespace
}  // namespace veldrin
