/*
 * Makes a uniquely named temporary folder and deletes it with its contents at the end; if it
 * cannot be made, the path stays empty.
 */
#include "support/temp_dir.hpp"

#include <cstdlib>
#include <string>
#include <system_error>

namespace caseroll::server::test {

TempDir::TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "caseroll-server-test.XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error code keeps remove_all from throwing out of the destructor.
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

}  // namespace caseroll::server::test
