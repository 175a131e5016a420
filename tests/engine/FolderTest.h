// FolderTest: a director whose files come from a scratch folder of the test's own, removed afterwards.
#pragma once

#include "engine/Director.h"
#include "engine/FileUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// Points a director's search paths at a temporary folder made fresh for the test: SetUp creates
// it, write puts files in it byte for byte, and TearDown deletes the whole tree.
class FolderTest : public ::testing::Test {
protected:
    eng::Director director;
    std::string dir;

    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "engine_test_XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so pattern holds the real path
        // afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        director.getFileUtils().setSearchPaths({dir});
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void write(const std::string& name, const std::string& text) {
        std::ofstream(std::filesystem::path(dir) / name, std::ios::binary) << text;
    }
};
