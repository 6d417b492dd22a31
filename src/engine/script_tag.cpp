#include <cmath>
#include <string_view>

#include "engine/amf_document.h"
#include "engine/code_tables.h"
#include "engine/engine_log.h"
#include "engine/flv_format.h"
#include "engine/flv_parser.h"
#include "engine/rtmp_log_hook.h"

namespace engine {
namespace {

// A metadata number truncated toward zero, as the low 32 bits of the 64-bit integer. NaN,
// infinities and values beyond the 64-bit range have no integer value and are not taken.
bool TakeNumber(double value, std::int32_t& field) {
    if (!std::isfinite(value) || value >= 9223372036854775808.0 || value < -9223372036854775808.0) {
        return false;
    }
    const auto whole = static_cast<std::int64_t>(value);
    field =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(whole)));
    return true;
}

void TakeProperty(const AmfValue& property, FlvMetaData& meta) {
    const std::string_view name = property.key;
    if (name.empty()) return;

    struct NumberKey {
        std::string_view key;
        std::int32_t FlvMetaData::*field;
    };
    static constexpr NumberKey kNumberKeys[] = {
        {"videocodecid", &FlvMetaData::videocodecid},
        {"width", &FlvMetaData::width},
        {"height", &FlvMetaData::height},
        {"videodatarate", &FlvMetaData::videodatarate},
        {"framerate", &FlvMetaData::framerate},
        {"audiocodecid", &FlvMetaData::audiocodecid},
        {"audiodatarate", &FlvMetaData::audiodatarate},
    };
    struct TextKey {
        std::string_view key;
        std::string FlvMetaData::*field;
    };
    // Keys are compared exactly: "Server" is the one capitalised key.
    static constexpr TextKey kTextKeys[] = {
        {"Server", &FlvMetaData::Server},
        {"profile", &FlvMetaData::profile},
        {"level", &FlvMetaData::level},
    };

    for (const NumberKey& entry : kNumberKeys) {
        if (name == entry.key) {
            if (property.type == AmfType::Number) TakeNumber(property.number, meta.*entry.field);
            return;
        }
    }
    for (const TextKey& entry : kTextKeys) {
        if (name == entry.key) {
            if (property.isText()) meta.*entry.field = property.text;
            return;
        }
    }
}

}  // namespace

bool FlvParser::ParseScriptTag(const TagHeader& tag) {
    ParseScope scope;
    constexpr const char* kBodyFailed = "[ParseScriptTag] read the flv meta data failed";

    // An empty script tag counts as a body that could not be read.
    if (tag.dataSize == 0) {
        framework::logger::writeLog(FlvParseLog(), 0, kBodyFailed);
        m_fault = TagFault::TooSmall;
        return false;
    }
    bool previousTagSizeRead = false;
    const std::uint8_t* body = ReadTagRest(tag.dataSize, kBodyFailed, previousTagSizeRead);
    if (body == nullptr) return false;
    // Decoded once for the metadata and every observer. A tag cut in its PreviousTagSize
    // still gives its metadata.
    const AmfDocument& document = m_script.emplace(body, tag.dataSize);
    TakeMetaData(document);
    if (!CheckPreviousTagSize(previousTagSizeRead,
                              "[ParseScriptTag] read the iPreviousTagSize failed")) {
        return false;
    }
    ObserveData(nullptr, 0, body, tag.dataSize, &document);
    if (m_state.listener != nullptr) {
        m_state.listener->OnFlvTag(flv::kScriptTag, static_cast<int>(tag.dataSize), tag.timestamp,
                                   0, 0, {});
    }
    return true;
}

void FlvParser::DecodeMetaData(const std::uint8_t* body, std::size_t length) {
    TakeMetaData(AmfDocument(body, length));
}

void FlvParser::TakeMetaData(const AmfDocument& document) {
    auto* log = FlvParseLog();
    // librtmp takes the values before an AMF3 switch (onMetaData and its array, as a rule);
    // only the AMF3 part, whose lengths its decoder does not check, is left out.
    if (document.check().verdict == AmfVerdict::Amf3) {
        framework::logger::writeLog(log, 0,
                                    "[DecodeMetaData] script data switches to AMF3, not decoded");
    }
    switch (document.decodedCheck().verdict) {
        case AmfVerdict::Decodes:
            break;
        case AmfVerdict::Fails:
            // The same outcome as librtmp's: nothing of this tag is taken, and its message.
            if (document.decodedCheck().librtmpError != nullptr)
                WriteRtmpError(document.decodedCheck().librtmpError);
            return;
        case AmfVerdict::TooDeep:
            framework::logger::writeLog(log, 0, "[DecodeMetaData] script data nested deeper than ",
                                        kMaxAmfDepth, " levels, not decoded");
            return;
        case AmfVerdict::TooManyValues:
            framework::logger::writeLog(log, 0, "[DecodeMetaData] script data holds more than ",
                                        kMaxAmfValues, " values, not decoded");
            return;
        case AmfVerdict::Amf3:  // a switch in the first value: nothing before it
            return;
    }
    // The metadata is the first object or ECMA array among the top-level values, usually
    // after the name "onMetaData"; nested objects are not looked into.
    if (const AmfValue* metadata = document.firstObject(0, true)) {
        for (const AmfValue& property : metadata->children)
            TakeProperty(property, m_state.metaData);
    }
}

void FlvParser::GetMetaData(FlvMetaData& record) const {
    record = m_state.metaData;
    if (record.videocodecid == 0) record.videocodecid = m_state.lastVideoCodecId;
    if (record.profile.empty()) record.profile = std::string(AvcProfileName(m_state.avcProfile));
    if (record.level.empty()) record.level = std::to_string(m_state.avcLevel);
}

}  // namespace engine
