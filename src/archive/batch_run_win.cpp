/*
 * Answers the run's file-existence test from the real file system's attributes.
 */
#include "archive/batch_run.h"
#include "os/file_system.h"

bool fileExistsAt(const std::string& path) {
  return existsAsFile(systemFileSystem().attributesOf(path));
}
