// Writing a file so that its final name never holds a part of it: a regular
// file is written under a temporary name beside its final one and renamed
// when it is complete. Standard output ("-") and files that exist and are not
// regular (a device, a pipe) are written in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct output_file {
    int fd = -1;
    std::string path;                 // the final name
    std::string temp_path;            // empty when written in place
    std::vector<std::uint8_t> buffer; // bytes not yet written
    int error = 0;                    // the first errno met; later writes are dropped
};

// 0, or the errno value that explains why path cannot be written.
int output_open(output_file& file, const std::string& path);

// Buffered; a failure is kept in file.error.
void output_write(output_file& file, const void* data, std::size_t size);

// Writes out the buffer, closes the file and gives it its final name.
// 0, or the errno value of the first failure.
int output_commit(output_file& file);

// Closes the file and removes what was written under a temporary name.
void output_abandon(output_file& file);

// Makes the folder path, one level, as mkdir does: 0, or the errno value
// (EEXIST where something of that name is there already).
int make_folder(const std::string& path);

// Makes the folder path and every missing folder above it, as mkdir -p does:
// 0 where it is there at the end (or something else of its name is, for the
// files in it to report), or the errno value of the first that cannot be made.
int make_folders(const std::string& path);

// What a path names, for names that are made from it.
enum class path_kind { absent, regular_file, folder, other };
path_kind path_kind_of(const std::string& path);
