/*
 * Keeps one secret in a file and offers an atomic file replacement that shares its temporary-file
 * step. Loading reads the file first: a plausible secret is returned, anything else is moved aside
 * and reported as damage. With no file, a credential set aside earlier blocks a new secret unless
 * a new player is asked for. Otherwise random bytes are written to a temporary file and linked
 * into place. Failures travel as Error values carrying errno's text, so errno has to be read
 * before another system call can change it.
 */
#include "platform/services/device_credential.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>

namespace caseroll {
namespace {

constexpr std::size_t kSecretBytes = 32;

std::string systemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// Accepts 16 to 1024 printable ASCII characters without spaces, which the 64 hex digits from
// randomSecret meet. Bytes above 127 fail whether char is signed (negative, so below the space) or
// unsigned (above '~').
bool plausible(std::string_view s) {
    if (s.size() < 16 || s.size() > 1024) return false;
    for (char c : s)
        if (c <= ' ' || c > '~') return false;
    return true;
}

Result<std::string> randomSecret() {
    unsigned char bytes[kSecretBytes];
    std::size_t got = 0;
    // getrandom may be interrupted or return fewer bytes than asked, so the loop goes on until the
    // buffer is full.
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Error{systemError("no random bytes for the device credential")};
        got += static_cast<std::size_t>(n);
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    // High half first: the byte 0xA7 becomes "a7", and 32 bytes become 64 characters.
    for (unsigned char b : bytes) {
        out.push_back(hex[b >> 4]);
        out.push_back(hex[b & 15]);
    }
    return out;
}

Status writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    // write may take only part of the bytes; `done` marks where the next call resumes.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Error{systemError("write")};
        done += static_cast<std::size_t>(n);
    }
    return Ok{};
}

// A new file of that mode holding the bytes, flushed to disk; its name is returned.
Result<std::string> writeTemporary(const std::string& path, const std::string& bytes, mode_t mode) {
    // The process id keeps two running launches off the same temporary file. A leftover from an
    // earlier process with the same id is unlinked first, since O_EXCL would refuse it.
    const std::string tmp = path + ".tmp" + std::to_string(::getpid());
    ::unlink(tmp.c_str());
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) return Error{systemError("cannot create " + tmp)};
    Status st = writeAll(fd, bytes);
    if (st && ::fsync(fd) != 0) st = Error{systemError("fsync " + tmp)};
    ::close(fd);
    if (!st) {
        ::unlink(tmp.c_str());
        return Error{st.error()};
    }
    return tmp;
}

// What the file holds, or nothing when there is no file.
Result<std::optional<std::string>> readCredential(const std::string& path) {
    // Only ENOENT counts as no file. A symbolic link at the path fails under O_NOFOLLOW and is an
    // error, so it never leads to a new secret.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        if (errno == ENOENT) return std::optional<std::string>();
        return Error{systemError("cannot open " + path)};
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && (info.st_mode & 077) != 0) ::fchmod(fd, 0600);
    std::string text;
    char buf[1024];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return Error{systemError("cannot read " + path)};
        }
        // Bounds the read: at most 4096 bytes held plus one 1024-byte buffer.
        if (n == 0 || text.size() > 4096) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return std::optional<std::string>(std::move(text));
}

// The first name is ".damaged", the second ".damaged-2".
std::string setAsideName(const std::string& path, int n) {
    return path + ".damaged" + (n > 1 ? "-" + std::to_string(n) : std::string());
}

// Moves a damaged file to the first free name beside it; link() never replaces a file, so an
// earlier file set aside stays as it is.
Result<std::string> setAside(const std::string& path) {
    for (int n = 1; n < 1000; ++n) {
        const std::string name = setAsideName(path, n);
        if (::link(path.c_str(), name.c_str()) == 0) {
            ::unlink(path.c_str());
            return name;
        }
        if (errno != EEXIST) return Error{systemError("cannot set " + path + " aside")};
    }
    return Error{"cannot set " + path + " aside: every name beside it is taken"};
}

Error damaged(const std::string& kept) {
    return Error{"the device credential is damaged; it is kept as " +
                 std::filesystem::path(kept).filename().string()};
}

}  // namespace

std::string setAsideCredential(const std::string& path) {
    std::string newest;
    std::error_code ec;
    // setAside takes the names in order, so the first missing one ends the search.
    for (int n = 1; n < 1000; ++n) {
        const std::string name = setAsideName(path, n);
        if (!std::filesystem::exists(name, ec)) break;
        newest = name;
    }
    return newest;
}

Status writeFileAtomically(const std::string& path, const std::string& bytes) {
    auto tmp = writeTemporary(path, bytes, 0644);
    if (!tmp) return Error{tmp.error()};
    // rename swaps the name in one step, so a reader finds either the old file or the whole new
    // one.
    if (::rename(tmp->c_str(), path.c_str()) != 0) {
        const std::string message = systemError("cannot replace " + path);
        ::unlink(tmp->c_str());
        return Error{message};
    }
    return Ok{};
}

Result<std::string> loadOrMakeDeviceCredential(const std::string& path, bool newPlayer) {
    auto existing = readCredential(path);
    if (!existing) return Error{existing.error()};
    // Two layers: `existing` is false when reading failed, while its value is empty when there is
    // no file.
    if (existing.value() && plausible(**existing)) return std::move(**existing);
    if (existing.value()) {
        // This ends in an error even with `newPlayer` set; the next call finds the path free and
        // can make a secret.
        auto kept = setAside(path);
        if (!kept) return Error{kept.error()};
        return damaged(*kept);
    }
    if (const std::string kept = setAsideCredential(path); !kept.empty() && !newPlayer)
        return damaged(kept);
    // No file: a new secret, that is, a new player.
    auto secret = randomSecret();
    if (!secret) return Error{secret.error()};
    auto tmp = writeTemporary(path, *secret + "\n", 0600);
    if (!tmp) return Error{tmp.error()};
    // link() never replaces: when another launch made the file meanwhile, its secret wins.
    const bool linked = ::link(tmp->c_str(), path.c_str()) == 0;
    // Saved because unlink may change errno, and put back below for systemError to read.
    const int linkError = errno;
    ::unlink(tmp->c_str());
    if (!linked) {
        if (linkError != EEXIST) {
            errno = linkError;
            return Error{systemError("cannot create " + path)};
        }
        // The other launch linked its file only after writing it fully, so its secret can be read
        // at once.
        auto winner = readCredential(path);
        if (!winner) return Error{winner.error()};
        if (!winner.value() || !plausible(**winner))
            return Error{"the device credential in " + path + " is unreadable"};
        return std::move(**winner);
    }
    return secret;
}

}  // namespace caseroll
