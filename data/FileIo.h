// Binary reads and writes on POSIX file handles with the data-file layer's
// result codes, the plain handle helpers, and the write fault hook by which
// tests make the n-th write of the process fail (tests run as root, where a
// read-only file is no failure).
#pragma once

#include <cstdint>

// Makes the n-th write from now (n >= 1, counted over every write of the
// data-file layer) fail with the error number err; n = 0 switches it off.
void SetWriteFault(int n, int err = 28 /* ENOSPC */);
// For files a library writes by name: the whole file counts as one write of
// the fault hook. 0, or the code of the failure the hook makes.
[[nodiscard]] int32_t NamedWriteFaultCode();

// Writes all count bytes; 0 on success, 17220 when the device is full or
// took fewer bytes, else the run time's error number.
[[nodiscard]] int32_t WriteHandleCode(int handle, const void* bytes, uint32_t count);

// Reads count bytes; 0 on success, 17225 when the file ended first, else the
// run time's error number.
[[nodiscard]] int32_t ReadHandleCode(int handle, void* buffer, uint32_t count);

[[nodiscard]] const char* WriteHandleText(int handle, const void* bytes, uint32_t count);
[[nodiscard]] const char* ReadHandleText(int handle, void* buffer, uint32_t count);

// Opens path in binary mode, read-only or (readWrite) read-write, and stores
// the handle (0 or less on failure). Returns null or the error's text
// ("Pfad/Datei nicht gefunden" when the system gives no error number).
[[nodiscard]] const char* OpenFileHandle(const char* path, uint8_t readWrite, int* handle);

// errno as a data-file code: ENOSPC, EDQUOT and EFBIG (no room for the
// data) count as a full disk (17220); 0 becomes ENOENT, so a failure is
// never reported as success.
int32_t FileErrorCode(int err);
// The same for a failed write, flush or close of written data, where EIO
// means the data did not reach the disk either (17220).
int32_t WriteErrorCode(int err);

// Opens path for reading (readWrite: for reading and writing) when it is a
// regular file and returns the handle; else -1 with errno set, EACCES for
// anything that is no regular file (a folder, a FIFO, a device, a socket).
// Never waits: a FIFO without a writer is refused at once.
[[nodiscard]] int OpenRegularFile(const char* path, bool readWrite);

// Whether the path names a regular file (or a link to one): the check of
// readers that open files by other means before they open one.
bool IsRegularFile(const char* path);
// Whether the path names something that is neither a regular file nor a
// folder (a FIFO, a device, a socket), which a reader must not open.
bool IsSpecialFile(const char* path);

// Whether something exists under the path.
bool PathExists(const char* path);

// Closes a handle (above 0) when it goes out of scope.
class HandleCloser {
public:
    explicit HandleCloser(int32_t handle) : handle_(handle) {}
    ~HandleCloser();
    HandleCloser(const HandleCloser&) = delete;
    HandleCloser& operator=(const HandleCloser&) = delete;

private:
    int32_t handle_;
};
