// Any argument list given to intro-capture's command line: it is either a
// capture it can run, or one line of message with exit status 2.
#include <cstdlib>
#include <string>
#include <vector>

#include "capture_options.h"

static void require(bool ok)
{
    if (!ok)
        std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Arguments are separated by zero bytes, as in the process's own argv.
    std::vector<std::string> arguments = {"intro-capture"};
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    if (!current.empty())
        arguments.push_back(current);
    std::vector<const char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(a.c_str());
    argv.push_back(nullptr);

    const capture_parse_result r = parse_capture_options(static_cast<int>(arguments.size()), argv.data());
    if (!r.error.empty()) {
        require(r.status == 2);
        for (const char c : r.error)
            require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
        return 0;
    }
    require(r.status == 0);
    if (r.options.help)
        return 0;
    const capture_options& o = r.options;
    require(o.frames >= 1 && o.frames <= capture_max_frames);
    require(o.skip >= 0 && o.skip <= capture_max_frames);
    require(!o.path.empty());
    require(o.path != "-" || o.format != capture_format::png);
    require(!o.ffmpeg.empty());
    // Every pixel repeated whole: K by K, 5 by 6, or 2 across with every 5
    // rows made 12 (640x480).
    const capture_scale k = o.scale;
    const bool square = k.across == k.down && k.across >= 1 && k.across <= 4 && k.per_rows == 1;
    require(square || (k.across == 5 && k.down == 6 && k.per_rows == 1) ||
            (k.across == 2 && k.down == 12 && k.per_rows == 5));
    // The extension of -o chose the format unless --format did, so a video
    // format always has a name or standard output to go to.
    require(!is_video(o.format) || !o.path.empty());
    return 0;
}
