/*
 * Turns what the parser recorded of an analysis into short English reasons and prints a reason as
 * one line on standard error. A walk that never ran yields at most the open error; otherwise the
 * header's fault comes first, then the tags gone past, then the tag that ended the walk.
 */
#include "cli/failure_reasons.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <system_error>

namespace cli {
namespace {

std::string TagFailureReason(const engine::TagFailure& failure) {
    const std::string at = " at offset " + std::to_string(failure.offset);
    switch (failure.fault) {
        case engine::TagFault::UnknownType:
            return "unknown tag type " + std::to_string(failure.tagType) + at;
        case engine::TagFault::TooSmall:
            return "a tag too small for its header fields (DataSize " +
                   std::to_string(failure.dataSize) + ")" + at;
        case engine::TagFault::CutShort:
            // Falls to the return below the switch, which also serves a fault value outside the
            // listed cases.
            break;
    }
    return "a tag is cut" + at;
}

std::string TagsWord(std::uint64_t count) {
    return std::to_string(count) + (count == 1 ? " tag" : " tags");
}

}  // namespace

std::string OpenFailureReason(int error) {
    if (error == EISDIR) return "is a folder";
    return std::generic_category().message(error);
}

std::vector<std::string> FailureReasons(const engine::FlvParser& parser) {
    std::vector<std::string> reasons;
    if (parser.walkEnd() == engine::WalkEnd::NotRun) {
        // With an open error of 0 the list stays empty, so an empty list does not prove that a
        // walk ran.
        if (parser.openError() != 0) reasons.push_back(OpenFailureReason(parser.openError()));
        return reasons;
    }
    switch (parser.headerFault()) {
        case engine::HeaderFault::None:
            break;
        case engine::HeaderFault::CutShort:
            reasons.emplace_back("the header is cut short");
            break;
        case engine::HeaderFault::NotFlv:
            reasons.emplace_back("the header is not FLV");
            break;
    }
    const bool stopped = parser.walkEnd() == engine::WalkEnd::TagFailed;
    if (parser.resyncs() > 0) {
        std::string reason =
            "went on past " + TagsWord(parser.resyncs()) + " that could not be read";
        // The last one gone past is the failure on record unless a later one ended the walk.
        if (!stopped && parser.tagFailure()) {
            // Three resyncs and a walk not ended by a tag give "went on past 3 tags that could not
            // be read, the last: unknown tag type 7 at offset 900".
            reason += (parser.resyncs() == 1 ? ": " : ", the last: ") +
                      TagFailureReason(*parser.tagFailure());
        }
        reasons.push_back(std::move(reason));
    }
    if (stopped && parser.tagFailure()) reasons.push_back(TagFailureReason(*parser.tagFailure()));
    return reasons;
}

void WriteFailureReason(std::string_view file, std::string_view reason) {
    std::string line = "vexlor-cli: ";
    line.append(file).append(": ").append(reason).push_back('\n');
    // Written by length, so a percent sign in the file name prints as it stands.
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace cli
