// The change watch's look at a WebDAV folder with nothing changed: one PROPFIND of Depth 1
// giving every shared file's ETag, against the floor of one plain GET of a one-byte file on
// the same server over the same kept-open connection. Figures: the time of a look and the
// bytes it moves, each as a ratio to the floor's (a tiny GET moves some 370 bytes, the look
// at a folder of eight members some 3.9 KB: Apache names its namespaces in every response).
// The server is a real Apache with mod_dav_fs over TLS, started here on a free port as the
// store's tests start it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "RatioReporter.h"
#include "webdav/DavServer.h"
#include "webdav/WebDavStore.h"

using namespace veldrin;

namespace {

class Login : public CredentialProvider {
public:
    std::optional<Credentials> CredentialsFor(const std::string&, bool) override {
        return Credentials{test::DavServer::User, test::DavServer::Password};
    }
};

struct Fixture {
    test::DavServer server{test::DavServer::Kind::Apache};
    Login login;
    std::unique_ptr<WebDavStore> store;
    bool ready = false;

    Fixture() {
        if (!test::DavServer::Missing(test::DavServer::Kind::Apache).empty() || !server.Start()) return;
        WebDavOptions o;
        o.FolderUrl = server.Url("/");
        o.CaFile = server.CaFile();
        o.Credentials = &login;
        store = std::make_unique<WebDavStore>(o);
        // A team's folder: the five shared files, the records and a History folder.
        const std::pair<const char*, std::size_t> files[] = {
            {"Projects.txt", 400000}, {"catagor.txt", 3000}, {"TimePrjs.txt", 20000},
            {"TimeTypes.txt", 2000}, {"TimeUse.txt", 2000000}, {"LastSave.txt", 200}, {"tiny.txt", 1}};
        for (const auto& [name, size] : files)
            if (!store->Write(name, std::string(size, 'x'), std::nullopt).ok()) return;
        std::filesystem::create_directory(server.Root() + "/History");
        ready = store->List().ok() && store->Read("tiny.txt").ok();
    }
};

Fixture& Shared() {
    static Fixture f;
    return f;
}

// Bytes over the wire (headers included) and requests made by one call.
struct Traffic {
    double Bytes = 0;
    int Requests = 0;
};
template <class Call>
Traffic TrafficOf(WebDavStore& store, Call call) {
    store.ResetCounters();
    call();
    return {static_cast<double>(store.BytesSent() + store.BytesReceived()), store.Requests()};
}

void BM_TinyGetFloor(benchmark::State& state) {
    Fixture& f = Shared();
    if (!f.ready) return state.SkipWithError("no Apache to measure against");
    for (auto _ : state) benchmark::DoNotOptimize(f.store->Read("tiny.txt").Bytes.size());
}
BENCHMARK(BM_TinyGetFloor);

void BM_WatchLookNothingChanged(benchmark::State& state) {
    Fixture& f = Shared();
    if (!f.ready) return state.SkipWithError("no Apache to measure against");
    for (auto _ : state) benchmark::DoNotOptimize(f.store->List().Files.size());
}
BENCHMARK(BM_WatchLookNothingChanged);

}  // namespace

int main(int argc, char** argv) {
    Fixture& f = Shared();
    if (!f.ready) {
        std::printf("WebDavWatchBench: Apache httpd with mod_dav_fs is needed (scripts/install-deps.sh); nothing measured\n");
        return 0;
    }
    const Traffic floor = TrafficOf(*f.store, [&] { f.store->Read("tiny.txt"); });
    const Traffic look = TrafficOf(*f.store, [&] { f.store->List(); });
    std::printf("tiny GET: %.0f bytes in %d request(s); watch look: %.0f bytes in %d request(s)\n", floor.Bytes,
                floor.Requests, look.Bytes, look.Requests);
    const bench::Interleaved time = bench::MeasureInterleaved(
        200, [&] { return bench::SecondsOf([&] { return f.store->Read("tiny.txt").ok(); }); },
        [&] { return bench::SecondsOf([&] { return f.store->List().ok(); }); });
    return bench::RunWithRatios(argc, argv, {{"BM_WatchLookNothingChanged", "BM_TinyGetFloor", 3.0}},
                                {bench::InterleavedFigure("watch look / tiny GET (time)", time, 3.0),
                                 {"watch look / tiny GET (bytes)", look.Bytes / floor.Bytes, 12.0},
                                 {"watch look requests", static_cast<double>(look.Requests), 1.0}});
}
