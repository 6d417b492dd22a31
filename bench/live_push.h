#pragma once
// The live encoder the follow benchmarks capture from: ffmpeg pushing 1280x720 H.264 at
// 4 Mbit/s with AAC, in real time, for `seconds`.

#include <string>
#include <vector>

namespace bench {

inline std::vector<std::string> LivePushArguments(const std::string& url, int seconds) {
    return {"-v",
            "error",
            "-re",
            "-f",
            "lavfi",
            "-i",
            "testsrc2=size=1280x720:rate=30",
            "-f",
            "lavfi",
            "-i",
            "sine=frequency=440:sample_rate=44100",
            "-t",
            std::to_string(seconds),
            "-c:v",
            "libx264",
            "-preset",
            "ultrafast",
            "-tune",
            "zerolatency",
            "-b:v",
            "4M",
            "-maxrate",
            "4M",
            "-bufsize",
            "4M",
            "-g",
            "60",
            "-pix_fmt",
            "yuv420p",
            "-c:a",
            "aac",
            "-b:a",
            "128k",
            "-f",
            "flv",
            url};
}

}  // namespace bench
