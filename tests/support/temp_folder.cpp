// Temporary folders that never collide between the test processes that CTest runs side by side.
#include "tests/support/temp_folder.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace CorvaneTest {

// Makes a folder whose name joins a random number, which separates processes, with a counter,
// which separates folders within one process; files are then written and read relative to it until
// the destructor deletes the tree.
TempFolder::TempFolder()
{
    static std::atomic<int> counter{0};
    std::random_device random;
    m_path = std::filesystem::temp_directory_path() /
             ("corvane-test-" + std::to_string(random()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(m_path);
}

TempFolder::~TempFolder()
{
    // The error_code overload reports a failed removal instead of throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

void TempFolder::Write(std::string_view relative, std::string_view content) const
{
    const std::filesystem::path path = m_path / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::string TempFolder::Read(std::string_view relative) const
{
    std::ifstream in(m_path / relative, std::ios::binary);
    // A file that did not open gives an iterator already at its end, hence the empty string.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace CorvaneTest
