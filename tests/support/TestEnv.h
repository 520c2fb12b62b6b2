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

// Process-wide state that a test program's libraries keep between uses (the
// values the dialogs remember for the program run and the like) is put back
// before every test, so each test starts as in a fresh process whatever the
// tests before it did. A test program registers its resets at namespace
// scope of one of its test files:
//   const EachTestReset forgetImageDialogs([] { RememberedDialogs() = {}; });
class EachTestReset {
public:
    explicit EachTestReset(void (*reset)());
};

// Runs the registered resets in the order of registration (the test mains,
// before each test).
void RunEachTestResets();

// A path beside a test's source file (call with __FILE__), whatever folder
// the test runs in.
std::string TestSourcePath(const char* thisFile, const std::string& relative);
