#include <librtmp/amf.h>

#include <cmath>
#include <string_view>

#include "engine/amf_guard.h"
#include "engine/code_tables.h"
#include "engine/engine_log.h"
#include "engine/flv_parser.h"
#include "engine/rtmp_log_hook.h"

namespace engine {
namespace {

std::string_view NameOf(const AMFObjectProperty& property) {
    if (property.p_name.av_val == nullptr || property.p_name.av_len <= 0) return {};
    return {property.p_name.av_val, static_cast<std::size_t>(property.p_name.av_len)};
}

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

void TakeProperty(const AMFObjectProperty& property, FlvMetaData& meta) {
    const std::string_view name = NameOf(property);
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
            if (property.p_type == AMF_NUMBER)
                TakeNumber(property.p_vu.p_number, meta.*entry.field);
            return;
        }
    }
    for (const TextKey& entry : kTextKeys) {
        if (name == entry.key) {
            if (property.p_type == AMF_STRING) {
                const AVal& text = property.p_vu.p_aval;
                if (text.av_val == nullptr || text.av_len <= 0) {
                    (meta.*entry.field).clear();
                } else {
                    (meta.*entry.field).assign(text.av_val, static_cast<std::size_t>(text.av_len));
                }
            }
            return;
        }
    }
}

// Owns what AMF_Decode allocated.
struct DecodedAmf {
    AMFObject object{};
    ~DecodedAmf() { AMF_Reset(&object); }
};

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
    // A tag cut in its PreviousTagSize still gives its metadata.
    DecodeMetaData(body, tag.dataSize);
    if (!CheckPreviousTagSize(previousTagSizeRead,
                              "[ParseScriptTag] read the iPreviousTagSize failed")) {
        return false;
    }
    ObserveData(nullptr, 0, body, tag.dataSize);
    if (m_state.listener != nullptr) {
        m_state.listener->OnFlvTag(18, static_cast<int>(tag.dataSize), tag.timestamp, 0, 0, {});
    }
    return true;
}

void FlvParser::DecodeMetaData(const std::uint8_t* body, std::size_t length) {
    auto* log = FlvParseLog();
    AmfCheck check = CheckAmfBody(body, length);
    if (check.verdict == AmfVerdict::Amf3) {
        framework::logger::writeLog(log, 0,
                                    "[DecodeMetaData] script data switches to AMF3, not decoded");
        // librtmp takes the values before the switch (onMetaData and its array, as a rule);
        // only the AMF3 part, whose lengths its decoder does not check, is left out.
        length = check.amf3Offset;
        if (length == 0) return;
        check = CheckAmfBody(body, length);
    }
    switch (check.verdict) {
        case AmfVerdict::Decodes:
            break;
        case AmfVerdict::Fails:
            // The same outcome as librtmp's: nothing of this tag is taken, and its message.
            if (check.librtmpError != nullptr) WriteRtmpError(check.librtmpError);
            return;
        case AmfVerdict::TooDeep:
            framework::logger::writeLog(log, 0, "[DecodeMetaData] script data nested deeper than ",
                                        kMaxAmfDepth, " levels, not decoded");
            return;
        case AmfVerdict::TooManyValues:
            framework::logger::writeLog(log, 0, "[DecodeMetaData] script data holds more than ",
                                        kMaxAmfValues, " values, not decoded");
            return;
        case AmfVerdict::Amf3:  // the values before the switch hold no other
            return;
    }

    DecodedAmf decoded;
    if (AMF_Decode(&decoded.object, reinterpret_cast<const char*>(body), static_cast<int>(length),
                   FALSE) < 0) {
        return;
    }
    // The metadata is the first object or ECMA array among the top-level values, usually
    // after the name "onMetaData"; nested objects are not looked into. (librtmp keeps the
    // ECMA array's own type; some of its versions report it as an object.)
    for (int i = 0; i < decoded.object.o_num; ++i) {
        const AMFObjectProperty& value = decoded.object.o_props[i];
        if (value.p_type != AMF_OBJECT && value.p_type != AMF_ECMA_ARRAY) continue;
        const AMFObject& metadata = value.p_vu.p_object;
        for (int k = 0; k < metadata.o_num; ++k)
            TakeProperty(metadata.o_props[k], m_state.metaData);
        break;
    }
}

void FlvParser::GetMetaData(FlvMetaData& record) const {
    record = m_state.metaData;
    if (record.videocodecid == 0) record.videocodecid = m_state.lastVideoCodecId;
    if (record.profile.empty()) record.profile = std::string(AvcProfileName(m_state.avcProfile));
    if (record.level.empty()) record.level = std::to_string(m_state.avcLevel);
}

}  // namespace engine
