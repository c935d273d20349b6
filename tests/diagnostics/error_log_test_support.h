// The error log service on temporary data folders, started by the test and stopped at its end, and its files read
// back with the time stamps set aside.
#pragma once

#include "diagnostics/error_log_to_file.h"

#include "tests/support/game_folder.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace CorvaneTest {

class ErrorLogTest : public ::testing::Test {
protected:
    ~ErrorLogTest() override
    {
        if (service)
            service->Destroy();
    }

    Corvane::DebugUtil::ErrorLogToFile& Start()
    {
        service = std::make_shared<Corvane::DebugUtil::ErrorLogToFile>();
        service->Initialize();
        return *service;
    }

    // Writes what is queued and joins the threads.
    void Stop() { service->Destroy(); }

    std::string ErrorLog() const { return folders.persistent.Read("error.log"); }

    DataFolders folders;
    LogCapture log;
    std::shared_ptr<Corvane::DebugUtil::ErrorLogToFile> service;
};

// The text with every line's leading "[MM/dd/yyyy HH:mm:ss.fff] " written as "[stamp] "; a line whose stamp is
// not in that form is left as it is, so a comparison shows it.
std::string Unstamped(const std::string& text);

} // namespace CorvaneTest
