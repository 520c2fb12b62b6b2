// Per-process test environment: standard descriptors kept open, the C numeric
// locale, and a private temporary folder that also holds the settings store.
#pragma once

#include <string>

// Called once by every test main before the tests run.
void InitTestEnvironment();

// The test process's own temporary folder (removed at exit).
const std::string& TestTempDir();

// A fresh path inside TestTempDir() (the file is not created).
std::string TestTempPath(const std::string& name);

// A path beside a test's source file (call with __FILE__), whatever folder
// the test runs in.
std::string TestSourcePath(const char* thisFile, const std::string& relative);
