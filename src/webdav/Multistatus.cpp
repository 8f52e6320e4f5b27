// Reading a WebDAV server's XML answers with expat, refusing what a hostile server could use.
#include "webdav/Multistatus.h"

#include <expat.h>

#include <charconv>
#include <limits>

namespace veldrin {

namespace {

// Counts the text since the last start or end tag, not the whole answer; exactly 65536 bytes still
// pass.
constexpr std::size_t kMaxText = 64 * 1024;
constexpr std::size_t kMaxDepth = 64;
// Expat gives "namespace<sep>local"; a space cannot occur in a namespace name.
constexpr char kSep = ' ';

// The element kinds the readers act on. Anything else is Other but still goes on the path, so that
// depths stay right.
enum class El { Other, Multistatus, Response, Href, Propstat, Prop, Status, Getetag, Resourcetype, Collection,
                Getcontentlength, Lockdiscovery, Activelock, Locktoken, Timeout };

// Expat has already resolved prefixes, so <D:getetag> and <x:getetag> both arrive as "DAV:
// getetag" when bound to DAV:. The five leading characters are cut off and the rest compared; a
// getetag of another namespace is Other.
El Classify(const char* name) {
    std::string_view n(name);
    constexpr std::string_view dav = "DAV: ";
    if (n.substr(0, dav.size()) != dav) return El::Other;
    n.remove_prefix(dav.size());
    if (n == "multistatus") return El::Multistatus;
    if (n == "response") return El::Response;
    if (n == "href") return El::Href;
    if (n == "propstat") return El::Propstat;
    if (n == "prop") return El::Prop;
    if (n == "status") return El::Status;
    if (n == "getetag") return El::Getetag;
    if (n == "resourcetype") return El::Resourcetype;
    if (n == "collection") return El::Collection;
    if (n == "getcontentlength") return El::Getcontentlength;
    if (n == "lockdiscovery") return El::Lockdiscovery;
    if (n == "activelock") return El::Activelock;
    if (n == "locktoken") return El::Locktoken;
    if (n == "timeout") return El::Timeout;
    return El::Other;
}

std::string_view Trim(std::string_view s) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// "HTTP/1.1 200 OK" -> 200; 0 when it is no status line.
int StatusCode(std::string_view line) {
    line = Trim(line);
    auto space = line.find(' ');
    if (space == std::string_view::npos) return 0;
    line.remove_prefix(space + 1);
    int code = 0;
    // The min keeps the read inside the text. "HTTP/1.1 200 OK" leaves "200 OK", of which "200" is
    // read; "20" or "2x0" stops before the third character and gives 0.
    auto [end, ec] = std::from_chars(line.data(), line.data() + std::min<std::size_t>(3, line.size()), code);
    if (ec != std::errc() || end != line.data() + 3) return 0;
    return code;
}

// The state both readers share: the element path and the text of the element being read.
struct Reader {
    XML_Parser parser = nullptr;
    std::vector<El> path;
    std::string text;
    std::string error;

    // Keeps the first reason, since handlers may still be called after the parser is stopped.
    // Stopping without resume makes XML_Parse report an error, which ends Run's loop.
    void Fail(std::string why) {
        if (error.empty()) error = std::move(why);
        XML_StopParser(parser, XML_FALSE);
    }
    // Looks at the last two elements only, so callers add a depth test where the whole path
    // matters.
    bool Under(El a, El b) const {  // the current element is b and its parent a
        return path.size() >= 2 && path[path.size() - 1] == b && path[path.size() - 2] == a;
    }
};

// Run hands expat the address of the Reader part and the Ms handlers cast it back to this type.
// That works because Reader is the first base and has the same address; keep it so.
struct MultistatusReader : Reader {
    std::size_t maxResources = 0;
    MultistatusAnswer answer;
    bool sawRoot = false;
    // The response being read and the properties of the propstat being read.
    bool inResponse = false;
    DavResource current;
    bool currentHasProps = false;
    // The status of a propstat may come after its properties, so the values wait here until the
    // propstat ends. The flags record which were given, so that a second propstat does not blank
    // what an earlier one set.
    DavResource props;
    bool propsTag = false, propsCollection = false, propsSize = false;
    int propstatCode = 0;
};

struct LockReader : Reader {
    LockAnswer answer;
};

void RefuseDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    // Entities are declared inside a document type, so stopping at its start comes before any
    // entity could be expanded.
    static_cast<Reader*>(data)->Fail("the answer declares a document type");
}

void RefuseEntity(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                  const XML_Char*, const XML_Char*) {
    static_cast<Reader*>(data)->Fail("the answer declares an entity");
}

void CollectText(void* data, const XML_Char* s, int len) {
    auto* r = static_cast<Reader*>(data);
    // Expat may deliver one text in several pieces, so the limit is applied to the sum.
    if (r->text.size() + static_cast<std::size_t>(len) > kMaxText) {
        r->Fail("the answer holds a text too long");
        return;
    }
    r->text.append(s, static_cast<std::size_t>(len));
}

// Each start tag empties the text. In <getetag>a<x/>b</getetag> only "b" is left at the end tag,
// because the tags of x clear the "a".
bool Enter(Reader& r, const char* name) {
    if (r.path.size() >= kMaxDepth) {
        r.Fail("the answer is nested too deep");
        return false;
    }
    r.path.push_back(Classify(name));
    r.text.clear();
    return true;
}

void MsStart(void* data, const XML_Char* name, const XML_Char**) {
    auto* r = static_cast<MultistatusReader*>(data);
    if (!Enter(*r, name)) return;
    El el = r->path.back();
    if (r->path.size() == 1) {
        if (el != El::Multistatus) r->Fail("the answer is no multistatus");
        r->sawRoot = true;
        return;
    }
    if (r->Under(El::Multistatus, El::Response)) {
        // Counts the resources kept so far: with a limit of 2, a third response is refused once
        // two were kept. Responses dropped in MsEnd do not count.
        if (r->answer.Resources.size() >= r->maxResources) {
            r->Fail("the answer lists too many files");
            return;
        }
        r->inResponse = true;
        r->current = DavResource{};
        r->currentHasProps = false;
    } else if (r->Under(El::Response, El::Propstat)) {
        r->props = DavResource{};
        r->propsTag = r->propsCollection = r->propsSize = false;
        r->propstatCode = 0;
    } else if (r->path.size() == 6 && r->Under(El::Resourcetype, El::Collection)) {
        r->propsCollection = true;
    }
}

// Stores the text of the element that ends. The path still includes that element until the pop at
// the bottom, so depth 3 means a direct child of a response.
void MsEnd(void* data, const XML_Char*) {
    auto* r = static_cast<MultistatusReader*>(data);
    if (r->path.empty()) return;
    const std::size_t depth = r->path.size();
    const El el = r->path.back();
    // Properties sit at multistatus/response/propstat/prop/<property>.
    if (depth == 3 && r->Under(El::Response, El::Href)) {
        r->current.Href = std::string(Trim(r->text));
    } else if (depth == 5 && r->path[3] == El::Prop && r->path[2] == El::Propstat) {
        if (el == El::Getetag) {
            r->props.Tag = std::string(Trim(r->text));
            r->propsTag = true;
        } else if (el == El::Getcontentlength) {
            std::string_view t = Trim(r->text);
            std::int64_t size = -1;
            auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), size);
            // The whole text must be a number: "12a", a negative or an overflowing value leaves
            // Size at -1.
            if (ec == std::errc() && end == t.data() + t.size() && size >= 0) {
                r->props.Size = size;
                r->propsSize = true;
            }
        }
    } else if (depth == 4 && r->Under(El::Propstat, El::Status)) {
        r->propstatCode = StatusCode(r->text);
    } else if (depth == 3 && el == El::Propstat) {
        // A propstat with another status, or with none (code 0), adds nothing. Several with 200
        // are merged into the one resource.
        if (r->propstatCode == 200) {
            if (r->propsTag) r->current.Tag = r->props.Tag;
            if (r->propsSize) r->current.Size = r->props.Size;
            if (r->propsCollection) r->current.Collection = true;
            r->currentHasProps = true;
        }
    } else if (depth == 2 && el == El::Response) {
        if (r->currentHasProps && !r->current.Href.empty()) r->answer.Resources.push_back(std::move(r->current));
        r->inResponse = false;
    }
    r->path.pop_back();
    r->text.clear();
}

void LockStart(void* data, const XML_Char* name, const XML_Char**) {
    auto* r = static_cast<LockReader*>(data);
    Enter(*r, name);
}

void LockEnd(void* data, const XML_Char*) {
    auto* r = static_cast<LockReader*>(data);
    if (r->path.empty()) return;
    const El el = r->path.back();
    // Keeps the first token found. An href elsewhere, such as in the lock's owner, has another
    // parent and is passed over.
    if (el == El::Href && r->Under(El::Locktoken, El::Href) && r->answer.Token.empty()) {
        r->answer.Token = std::string(Trim(r->text));
    } else if (el == El::Timeout && r->path.size() >= 2 && r->path[r->path.size() - 2] == El::Activelock) {
        r->answer.Seconds = ParseTimeoutSeconds(r->text);
    }
    r->path.pop_back();
    r->text.clear();
}

// Runs expat over the whole answer; false with reader.error set when it was refused.
bool Run(Reader& reader, std::string_view xml, XML_StartElementHandler start, XML_EndElementHandler end) {
    XML_Parser p = XML_ParserCreateNS(nullptr, kSep);
    if (!p) {
        reader.error = "no memory to read the answer";
        return false;
    }
    reader.parser = p;
    XML_SetUserData(p, &reader);
    XML_SetElementHandler(p, start, end);
    XML_SetCharacterDataHandler(p, CollectText);
    XML_SetStartDoctypeDeclHandler(p, RefuseDoctype);
    XML_SetEntityDeclHandler(p, RefuseEntity);
    bool ok = true;
    // Fed in pieces because XML_Parse takes an int length.
    constexpr std::size_t kPiece = 1 << 20;
    std::size_t at = 0;
    // Runs at least once, so an empty answer is also closed with a final call. An answer of 2.5
    // MiB goes in as 1, 1 and 0.5 MiB, with last set on the third.
    do {
        const std::size_t n = std::min(kPiece, xml.size() - at);
        const bool last = at + n == xml.size();
        if (XML_Parse(p, xml.data() + at, static_cast<int>(n), last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK) {
            ok = false;
            break;
        }
        at += n;
    } while (at < xml.size());
    // A reason given by Fail is more exact than expat's "aborted", so it is kept. The position
    // must be read before the parser is freed.
    if (!ok && reader.error.empty()) {
        reader.error = std::string("the answer is no well-formed XML (") + XML_ErrorString(XML_GetErrorCode(p)) +
                       " at line " + std::to_string(XML_GetCurrentLineNumber(p)) + ")";
    }
    XML_ParserFree(p);
    reader.parser = nullptr;
    return ok && reader.error.empty();
}

}  // namespace

// "Second-3600" gives 3600. The prefix alone, a sign that makes the number negative, trailing
// characters or an overflow give nullopt.
std::optional<std::int64_t> ParseTimeoutSeconds(std::string_view text) {
    text = Trim(text);
    constexpr std::string_view prefix = "Second-";
    if (text.size() <= prefix.size() || text.substr(0, prefix.size()) != prefix) return std::nullopt;
    text.remove_prefix(prefix.size());
    std::int64_t seconds = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (ec != std::errc() || end != text.data() + text.size() || seconds < 0) return std::nullopt;
    return seconds;
}

MultistatusAnswer ParseMultistatus(std::string_view xml, std::size_t maxResources) {
    MultistatusReader reader;
    reader.maxResources = maxResources;
    const bool ok = Run(reader, xml, MsStart, MsEnd);
    MultistatusAnswer answer;
    // Resources read before the error are dropped, so a caller does not take half a listing for a
    // whole one.
    if (!ok) {
        answer.Error = reader.error;
        return answer;
    }
    if (!reader.sawRoot) {
        answer.Error = "the answer is empty";
        return answer;
    }
    answer = std::move(reader.answer);
    answer.Ok = true;
    return answer;
}

std::optional<LockAnswer> ParseLockAnswer(std::string_view xml) {
    LockReader reader;
    // A well-formed answer without a token still gives a value, with Token empty; LockFolder
    // decides whether that will do.
    if (!Run(reader, xml, LockStart, LockEnd)) return std::nullopt;
    return reader.answer;
}

}  // namespace veldrin
