#pragma once
// What a WebDAV store is told by its caller: where the folder is, whom to trust, how long to
// wait, how much to take, and where the user name and password come from.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace veldrin {

struct Credentials {
    std::string User;
    std::string Password;
};

// Asks the desktop (the secret store, or the user once) for the password of a server. The
// store asks only when the server wants one, keeps the answer for its own life, and asks
// again with rejected set when the server turned the last answer down. nullopt: none given.
class CredentialProvider {
public:
    virtual ~CredentialProvider() = default;
    virtual std::optional<Credentials> CredentialsFor(const std::string& origin, bool rejected) = 0;
};

struct WebDavOptions {
    // The folder holding the shared files, https:// (or http:// for a server that asks no
    // password: a password is never sent unencrypted).
    std::string FolderUrl;
    CredentialProvider* Credentials = nullptr;  // may be null: no password to give
    // Certificates are checked against the system's authorities; CaFile adds none but uses
    // only the given bundle (a company's own authority, or a test's).
    std::string CaFile;
    // A self-signed server the user accepted: the SHA-256 fingerprint of its certificate in hex,
    // with or without colons. Only that certificate is then accepted, whatever its name.
    std::string PinnedSha256;
    std::chrono::milliseconds ConnectTimeout{5000};
    // A transfer slower than LowSpeedBytes per second for LowSpeedTime is given up, and every
    // request at TotalTimeout, so a server gone quiet never holds the caller for long.
    long LowSpeedBytes = 64;
    std::chrono::seconds LowSpeedTime{10};
    std::chrono::milliseconds TotalTimeout{60000};
    // An upper bound on the upload rate in bytes per second, 0 for none (a slow line's share).
    long long MaxSendBytesPerSecond = 0;
    std::size_t MaxFileBytes = 64u << 20;   // the largest file a read takes
    std::size_t MaxListBytes = 8u << 20;    // the largest listing a PROPFIND takes
    // How long to wait for a strong tag after a save on a server that hands out weak ones at
    // first (Apache does for a second after each write).
    std::chrono::milliseconds StrongTagWait{2500};
    // How long to try for the folder's lock another copy holds before answering Busy.
    std::chrono::milliseconds LockWait{5000};
};

}  // namespace veldrin
