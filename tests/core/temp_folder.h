/*
 * Gives each test a directory with a unique name, so that test runs do not share files.
 */
#pragma once
// A fresh folder under the system temporary folder, removed with its contents.

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace orvex::test {

class TempFolder {
public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "orvex-test-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so pattern must be writable and is stored only
        // after the call.
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        // The error_code form keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would delete the folder under the other object.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace orvex::test
