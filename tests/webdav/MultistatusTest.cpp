// The readers of a server's XML answers, on answers as real servers give them and as broken
// or hostile ones could.
#include <gtest/gtest.h>

#include "webdav/Multistatus.h"

namespace veldrin {
namespace {

// Apache's mod_dav_fs, cut to two resources; prefixes on every property, a 404 propstat.
const char* kApache = R"(<?xml version="1.0" encoding="utf-8"?>
<D:multistatus xmlns:D="DAV:">
<D:response xmlns:lp1="DAV:">
<D:href>/team/</D:href>
<D:propstat><D:prop><lp1:resourcetype><D:collection/></lp1:resourcetype>
<lp1:getetag>W/"1000-6632b575a03d8"</lp1:getetag></D:prop>
<D:status>HTTP/1.1 200 OK</D:status></D:propstat>
</D:response>
<D:response xmlns:lp1="DAV:">
<D:href>/team/Projects%20A.txt</D:href>
<D:propstat><D:prop><lp1:resourcetype/><lp1:getcontentlength>5</lp1:getcontentlength>
<lp1:getetag>"5-6632b575a03d8"</lp1:getetag></D:prop>
<D:status>HTTP/1.1 200 OK</D:status></D:propstat>
<D:propstat><D:prop><D:getetag>"not-this"</D:getetag><D:quota/></D:prop>
<D:status>HTTP/1.1 404 Not Found</D:status></D:propstat>
</D:response>
</D:multistatus>)";

// rclone's, in one line, with a default namespace instead of a prefix.
const char* kRclone = R"(<?xml version="1.0" encoding="UTF-8"?><multistatus xmlns="DAV:"><response><href>https://h:1/team/f.txt</href><propstat><prop><resourcetype></resourcetype><getetag>"18f3614d8fec7c7c5"</getetag><getcontentlength>12</getcontentlength></prop><status>HTTP/1.1 200 OK</status></propstat></response></multistatus>)";

// The two samples carry the DAV: namespace in different ways, one by the prefixes D and lp1, the
// other as the default. Both have to give the same fields, so elements must be matched by
// namespace and never by prefix.
TEST(Multistatus, ReadsWhatTheServersSend) {
    MultistatusAnswer apache = ParseMultistatus(kApache);
    ASSERT_TRUE(apache.Ok) << apache.Error;
    // The size is asserted, not just expected, because the indexing below would run past the end
    // of a shorter vector.
    ASSERT_EQ(apache.Resources.size(), 2u);
    EXPECT_EQ(apache.Resources[0].Href, "/team/");
    EXPECT_TRUE(apache.Resources[0].Collection);
    // The weak mark and the quotes belong to the tag and are kept. In the same way an Href stays
    // as sent: %20 is not decoded, and rclone's absolute URL is not cut down to a path.
    EXPECT_EQ(apache.Resources[0].Tag, "W/\"1000-6632b575a03d8\"");
    EXPECT_EQ(apache.Resources[1].Href, "/team/Projects%20A.txt");
    EXPECT_FALSE(apache.Resources[1].Collection);
    EXPECT_EQ(apache.Resources[1].Size, 5);
    EXPECT_EQ(apache.Resources[1].Tag, "\"5-6632b575a03d8\"");  // not the 404 propstat's

    MultistatusAnswer rclone = ParseMultistatus(kRclone);
    ASSERT_TRUE(rclone.Ok) << rclone.Error;
    ASSERT_EQ(rclone.Resources.size(), 1u);
    EXPECT_EQ(rclone.Resources[0].Href, "https://h:1/team/f.txt");
    EXPECT_EQ(rclone.Resources[0].Size, 12);
}

TEST(Multistatus, RefusesBrokenAndHostileAnswers) {
    // One hundred elements inside the root, all properly closed, so the depth is the only thing
    // left to refuse.
    const std::string deep = std::string("<D:multistatus xmlns:D=\"DAV:\">") + [] {
        std::string s;
        for (int i = 0; i < 100; ++i) s += "<x>";
        for (int i = 0; i < 100; ++i) s += "</x>";
        return s;
    }() + "</D:multistatus>";
    // A single href of 70000 characters in an otherwise well-formed answer, so the refusal has to
    // come from the limit on text length.
    const std::string longText = "<D:multistatus xmlns:D=\"DAV:\"><D:response><D:href>" + std::string(70000, 'a') +
                                 "</D:href></D:response></D:multistatus>";
    // Each row pairs an answer with a piece of the error it must give, so a refusal for the wrong
    // reason fails as well.
    struct Case {
        const char* what;
        std::string xml;
        const char* reason;
    } cases[] = {
        {"empty", "", "well-formed"},
        {"cut off", std::string(kApache).substr(0, 300), "well-formed"},
        {"not XML", "<html><body>Login</body></html>", "no multistatus"},
        {"no namespace", "<multistatus><response/></multistatus>", "no multistatus"},
        {"entity expansion",
         "<?xml version=\"1.0\"?><!DOCTYPE m [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
         "<D:multistatus xmlns:D=\"DAV:\">&b;</D:multistatus>",
         "document type"},
        {"external entity",
         "<!DOCTYPE m SYSTEM \"file:///etc/passwd\"><D:multistatus xmlns:D=\"DAV:\"/>", "document type"},
        {"nested too deep", deep, "nested too deep"},
        {"text too long", longText, "too long"},
    };
    // Only expectations in here, no assertions, so one failing row does not hide the rows after
    // it.
    for (const auto& c : cases) {
        MultistatusAnswer a = ParseMultistatus(c.xml);
        EXPECT_FALSE(a.Ok) << c.what;
        EXPECT_NE(a.Error.find(c.reason), std::string::npos) << c.what << ": " << a.Error;
    }
}

// Seven responses go in and five come out: the last two have no property with a status of found.
TEST(Multistatus, CapsTheNumberOfResourcesAndSkipsThoseWithoutFoundProperties) {
    std::string xml = "<D:multistatus xmlns:D=\"DAV:\">";
    for (int i = 0; i < 5; ++i)
        xml += "<D:response><D:href>/f" + std::to_string(i) +
               "</D:href><D:propstat><D:prop><D:getetag>\"t\"</D:getetag></D:prop><D:status>HTTP/1.1 200 OK</D:status>"
               "</D:propstat></D:response>";
    // This response has a status of its own and no propstat. It is left out without spoiling the
    // answer as a whole.
    xml += "<D:response><D:href>/gone</D:href><D:status>HTTP/1.1 404 Not Found</D:status></D:response>";
    // No status code can be read here, so the properties do not count as found and the negative
    // length never reaches a result.
    xml += "<D:response><D:href>/odd</D:href><D:propstat><D:prop><D:getcontentlength>-3</D:getcontentlength>"
           "</D:prop><D:status>garbage</D:status></D:propstat></D:response>";
    xml += "</D:multistatus>";
    MultistatusAnswer all = ParseMultistatus(xml);
    ASSERT_TRUE(all.Ok) << all.Error;
    EXPECT_EQ(all.Resources.size(), 5u);
    // Five resources against a cap of four fail the whole answer. The caller does not get the
    // first four, which it could take for the complete folder.
    MultistatusAnswer capped = ParseMultistatus(xml, 4);
    EXPECT_FALSE(capped.Ok);
    EXPECT_NE(capped.Error.find("too many"), std::string::npos);
}

// The sample has two hrefs, one under locktoken and one under lockroot. The token must come from
// the first, so taking whichever href comes last would yield /team/.
TEST(LockAnswer, TakesTheTokenAndTheGrantedTime) {
    auto apache = ParseLockAnswer(R"(<?xml version="1.0" encoding="utf-8"?>
<D:prop xmlns:D="DAV:"><D:lockdiscovery><D:activelock><D:locktype><D:write/></D:locktype>
<D:depth>infinity</D:depth><D:timeout>Second-30</D:timeout>
<D:locktoken><D:href>opaquelocktoken:ca0234e2-825b</D:href></D:locktoken>
<D:lockroot><D:href>/team/</D:href></D:lockroot></D:activelock></D:lockdiscovery></D:prop>)");
    ASSERT_TRUE(apache);
    EXPECT_EQ(apache->Token, "opaquelocktoken:ca0234e2-825b");
    EXPECT_EQ(apache->Seconds, 30);
    // No token and no limit still make an answer: the token is empty and Seconds holds no value,
    // which stands for a lock without a time limit.
    auto infinite = ParseLockAnswer("<D:prop xmlns:D=\"DAV:\"><D:lockdiscovery><D:activelock><D:timeout>Infinite"
                                    "</D:timeout></D:activelock></D:lockdiscovery></D:prop>");
    ASSERT_TRUE(infinite);
    EXPECT_EQ(infinite->Token, "");
    EXPECT_FALSE(infinite->Seconds);
    // An unclosed root gives no answer at all, unlike the one above that merely lacks a token.
    EXPECT_FALSE(ParseLockAnswer("<D:prop xmlns:D=\"DAV:\">"));
    // Blanks around the value are allowed, but digits must follow the dash and run to the end:
    // 3600 is read here, while the two below give nothing.
    EXPECT_EQ(ParseTimeoutSeconds(" Second-3600 "), 3600);
    EXPECT_FALSE(ParseTimeoutSeconds("Second-"));
    EXPECT_FALSE(ParseTimeoutSeconds("Second-12x"));
}

}  // namespace
}  // namespace veldrin
