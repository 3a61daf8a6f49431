/*
 * Keeps a file's bytes on disk and reports each failure as an error with its reason. Writes and
 * removals pass their outcome through remember(), which durable() and failure() answer from;
 * reading and setting aside leave that record alone.
 */
#include "platform/store/durable_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/services/device_credential.hpp"

namespace caseroll {

Result<std::optional<std::string>> FolderFile::read() const {
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        std::error_code ec;
        // A missing file is a successful read with no bytes, distinct from an empty file, which
        // gives an empty string.
        if (!std::filesystem::exists(path_, ec)) return std::optional<std::string>();
        return Error{"cannot read " + path_};
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return Error{"cannot read " + path_};
    return std::optional<std::string>(text.str());
}

Status FolderFile::remember(Status st) {
    // A success clears the earlier failure, so only the newest write or removal counts.
    failure_ = st ? std::string() : st.error();
    return st;
}

Status FolderFile::write(const std::string& bytes) {
    if (auto st = writeFileAtomically(path_, bytes); !st) return remember(std::move(st));
    // The rename is only as durable as the folder entry that records it.
    const std::string dir = std::filesystem::path(path_).parent_path().string();
    // A bare file name has an empty parent path, which stands for the current folder.
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return remember(Error{"cannot open " + dir + ": " + std::strerror(errno)});
    const bool synced = ::fsync(fd) == 0;
    // Saved before close(), which may overwrite errno.
    const int err = errno;
    ::close(fd);
    if (!synced) return remember(Error{"fsync " + dir + ": " + std::strerror(err)});
    return remember(Ok{});
}

Result<std::string> FolderFile::setAside() {
    for (int n = 1; n < 1000; ++n) {
        const std::string name = path_ + ".damaged" + (n > 1 ? "-" + std::to_string(n) : "");
        // link() never replaces a file, so a copy set aside earlier stays as it is.
        if (::link(path_.c_str(), name.c_str()) == 0) {
            if (::unlink(path_.c_str()) != 0)
                return Error{"cannot remove " + path_ + ": " + std::strerror(errno)};
            return name;
        }
        // Only a taken name is worth another try; other errors, such as a missing file, end the
        // search at once.
        if (errno != EEXIST)
            return Error{"cannot set " + path_ + " aside: " + std::strerror(errno)};
    }
    return Error{"cannot set " + path_ + " aside: every name beside it is taken"};
}

Status FolderFile::remove() {
    std::error_code ec;
    // Removing a file that does not exist sets no error, so it counts as success.
    std::filesystem::remove(path_, ec);
    if (ec) return remember(Error{"cannot remove " + path_ + ": " + ec.message()});
    return remember(Ok{});
}

}  // namespace caseroll
