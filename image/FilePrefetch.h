// Reading ahead of the frame a job opens next: the system is asked to bring
// the file into its cache while the job still works on the frame before, so
// the next open finds its samples in memory instead of waiting for the disk.
// Only advice: no thread of ours reads, and the pixels read are the same.
#pragma once

#include <string>

// Asks the system to read the file (its first 512 MB at most) into its cache
// in the background; nothing happens when it cannot be opened.
void PrefetchFile(const std::string& path);
