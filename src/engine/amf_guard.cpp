#include "engine/amf_guard.h"

#include "engine/amf0.h"
#include "engine/byte_reader.h"

namespace engine {
namespace {

constexpr long long kFailed = -1;

// Sizes are signed and may go below zero exactly where librtmp's do; a negative size always
// ends in a failure of the whole decode, so the dry run stops there.
class DryRun {
public:
    DryRun(const std::uint8_t* data, std::size_t size) : m_data(data), m_end(size) {}

    AmfCheck run() {
        long long used = object(0, static_cast<long long>(m_end), false, 0);
        AmfCheck check;
        // Tested before the byte count, because a stop also returns a negative value and would
        // otherwise be reported as Fails.
        if (m_stop) {
            check.verdict = m_stopVerdict;
            if (m_stopVerdict == AmfVerdict::Amf3) check.amf3Offset = m_topValue;
        } else if (used < 0) {
            check.verdict = AmfVerdict::Fails;
            check.librtmpError = m_error;
        } else {
            check.verdict = AmfVerdict::Decodes;
        }
        return check;
    }

private:
    // Bytes [pos, pos + n) lie inside the body.
    bool inside(std::size_t pos, long long n) const {
        // Compares against the bytes left instead of adding n to pos, which could wrap. With a
        // body of 10 bytes, 3 bytes at position 8 are refused because only 2 remain.
        return n >= 0 && pos <= m_end && static_cast<unsigned long long>(n) <= m_end - pos;
    }
    // Does no check of its own: callers first make sure that `width` bytes are there, through
    // inside() or the size left.
    std::uint32_t be(std::size_t pos, unsigned width) const {
        ByteReader reader(m_data + pos, m_end - pos);
        std::uint32_t value = 0;
        reader.uintBE(width, value);
        return value;
    }
    long long stop(AmfVerdict verdict) {
        m_stop = true;
        m_stopVerdict = verdict;
        return kFailed;
    }
    // Called only where the failure arises. Callers further up return kFailed instead, since
    // calling this again would overwrite the text with nullptr.
    long long fail(const char* librtmpError = nullptr) {
        m_error = librtmpError;
        return kFailed;
    }
    // Called after a value is complete, so a container counts after its members: a nested object
    // with two numbers adds three.
    bool addValue() {
        if (++m_values > kMaxAmfValues) {
            stop(AmfVerdict::TooManyValues);
            return false;
        }
        return true;
    }

    // AMF_Decode: properties until the end marker 00 00 09 or the end of the size.
    long long object(std::size_t pos, long long size, bool named, int depth) {
        if (depth > kMaxAmfDepth) return stop(AmfVerdict::TooDeep);
        const long long original = size;
        while (size > 0) {
            if (size >= 3 && inside(pos, 3) &&
                be(pos, 3) == static_cast<std::uint8_t>(AmfType::ObjectEnd)) {
                size -= 3;
                break;
            }
            if (depth == 0) m_topValue = pos;
            long long used = property(pos, size, named, depth);
            if (used < 0) return kFailed;
            size -= used;
            if (size < 0) return fail();
            pos += static_cast<std::size_t>(used);
            if (!addValue()) return kFailed;
        }
        return original - size;
    }

    // AMF_DecodeArray: `count` unnamed values; librtmp takes the count as a signed int.
    long long array(std::size_t pos, long long size, std::int32_t count, int depth) {
        if (depth > kMaxAmfDepth) return stop(AmfVerdict::TooDeep);
        const long long original = size;
        // A count with its top bit set is negative and gives an empty array: FF FF FF FF becomes
        // -1, and the value uses just its marker and the 4 count bytes.
        while (count > 0) {
            --count;
            if (size <= 0) return fail();
            long long used = property(pos, size, false, depth);
            if (used < 0) return kFailed;
            size -= used;
            pos += static_cast<std::size_t>(used);
            if (!addValue()) return kFailed;
        }
        return original - size;
    }

    // AMFProp_Decode: a name (in an object), the marker, the value.
    long long property(std::size_t pos, long long size, bool named, int depth) {
        const long long original = size;
        if (size == 0) return fail();
        if (named) {
            const long long used = name(pos, size);
            if (used < 0) return kFailed;
            size -= used;
            pos += static_cast<std::size_t>(used);
        }
        if (size == 0) return fail();
        --size;
        const auto type = static_cast<AmfType>(m_data[pos++]);
        const long long used = value(type, pos, size, depth);
        if (used < 0) return kFailed;
        return original - (size - used);
    }

    // AMF_DecodeString's 2-byte length and the name.
    long long name(std::size_t pos, long long size) {
        if (size < 4) return fail();
        const long long nameSize = be(pos, 2);
        if (nameSize > size - 2) return fail();
        return 2 + nameSize;
    }

    // The bytes after the marker that the value takes, from the `size` left.
    long long value(AmfType type, std::size_t pos, long long size, int depth) {
        switch (type) {
            case AmfType::Number:
                return fixed(size, 8);
            case AmfType::Boolean:
                return fixed(size, 1);
            case AmfType::Date:  // a number and a time zone
                return fixed(size, 10);
            case AmfType::String:
                return text(pos, size, 2);
            case AmfType::LongString:
            case AmfType::XmlDocument:
                return text(pos, size, 4);
            case AmfType::Object:
                return object(pos, size, true, depth + 1);
            case AmfType::Null:
            case AmfType::Undefined:
            case AmfType::Unsupported:
                return 0;
            case AmfType::EcmaArray:
                return ecmaArray(pos, size, depth);
            case AmfType::StrictArray:
                return strictArray(pos, size, depth);
            case AmfType::MovieClip:
                return fail("AMF_MOVIECLIP reserved!");
            case AmfType::Reference:
                return fail("AMF_REFERENCE not supported!");
            case AmfType::RecordSet:
                return fail("AMF_RECORDSET reserved!");
            case AmfType::TypedObject:
                return fail("AMF_TYPED_OBJECT not supported!");
            case AmfType::AvmPlus:
                return stop(AmfVerdict::Amf3);
            default:  // an object end marker here, and unknown markers
                return fail();
        }
    }

    long long fixed(long long size, long long bytes) { return size < bytes ? fail() : bytes; }

    // A length of `width` bytes and the text; librtmp reads the length before checking that it
    // is there.
    long long text(std::size_t pos, long long size, unsigned width) {
        if (!inside(pos, width)) return fail();
        const long long length = be(pos, width);
        if (size < length + width) return fail();
        return width + length;
    }

    // The count is skipped unread; fewer than 4 bytes drive the size below zero.
    long long ecmaArray(std::size_t pos, long long size, int depth) {
        if (size - 4 < 0) return fail();
        const long long used = object(pos + 4, size - 4, true, depth + 1);
        return used < 0 ? kFailed : 4 + used;
    }

    long long strictArray(std::size_t pos, long long size, int depth) {
        if (!inside(pos, 4)) return fail();
        const auto count = static_cast<std::int32_t>(be(pos, 4));
        const long long used = array(pos + 4, size - 4, count, depth + 1);
        return used < 0 ? kFailed : 4 + used;
    }

    const std::uint8_t* m_data;
    std::size_t m_end;
    std::size_t m_values = 0;
    std::size_t m_topValue = 0;  // where the top-level value being decoded begins
    // Points to a string literal, so it stays valid in the returned AmfCheck after the DryRun is
    // gone.
    const char* m_error = nullptr;
    bool m_stop = false;
    AmfVerdict m_stopVerdict = AmfVerdict::Fails;
};

}  // namespace

// An empty body counts as Decodes, since the loop never runs; `body` is not read then.
AmfCheck CheckAmfBody(const std::uint8_t* body, std::size_t size) {
    return DryRun(body, size).run();
}

}  // namespace engine
