// A fresh folder of its own for a test, under the system's temporary folder.
#pragma once

#include <filesystem>
#include <string_view>

namespace test_support {

// Made with a unique name (prefix and random letters), so that parallel runs and presets never
// share it; removed with everything in it when this goes.
class TempFolder {
public:
    explicit TempFolder(std::string_view prefix = "test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace test_support
