/*
 * Ties a temporary directory to the life of one test: SetUp makes it before the body runs and
 * TearDown deletes it with its content. The helpers take names relative to dir, which is empty
 * until SetUp has run, so a derived fixture with a SetUp of its own has to call this one first.
 */
#pragma once
// A fresh folder per test for the files a run writes, with small helpers to read them back.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

class RunFolder : public testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        // Names of parameterised tests hold slashes, which would make nested folders:
        // "LeavesTheEarlierFiles/0" becomes "LeavesTheEarlierFiles_0".
        for (char& c : name)
            if (c == '/')
                c = '_';
        dir = std::filesystem::temp_directory_path() / ("morvant_runs_" + std::to_string(::getpid()) + "_" + name);
        // Clears what an interrupted earlier run with the same process id may have left.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string Path(const std::string& name) const { return (dir / name).string(); }
    void Write(const std::string& name, const std::string& text) const
    {
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    std::string Read(const std::string& name) const
    {
        // A file that cannot be opened reads as an empty string, the same as an empty file.
        std::ifstream in(dir / name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<std::string> Lines(const std::string& name) const
    {
        std::vector<std::string> lines;
        std::istringstream in(Read(name));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // The names in the folder, sorted: shows a temporary file left behind.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        // The directory iterator gives no fixed order.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path dir;
};

inline std::vector<std::string> Tokens(const std::string& line)
{
    std::vector<std::string> tokens;
    std::istringstream in(line);
    for (std::string t; in >> t;)
        tokens.push_back(t);
    return tokens;
}
