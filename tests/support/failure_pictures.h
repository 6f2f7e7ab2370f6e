// Pictures that a failing test leaves to be looked at, all in one folder:
// failures/ in the test's working folder, which ctest sets to the test's
// build folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The folder, as an absolute path for the test's message.
std::filesystem::path failure_folder();

// Writes a width x height picture of one byte per pixel (grey, as NAME.pgm)
// or three (red, green, blue, as NAME.ppm) into the folder, made if missing;
// returns its path.
std::filesystem::path write_failure_picture(const std::string& name, int width, int height,
                                            const std::vector<std::uint8_t>& pixels);
