#pragma once
// Several observers of one walk: each is shown every call, in the order they were added, so
// that one reading of the file serves them all.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/tag_observer.h"

namespace engine {

class ObserverList final : public TagObserver {
public:
    ObserverList(std::initializer_list<TagObserver*> observers) : m_observers(observers) {}

    void OnFileHeader(const std::uint8_t* bytes, std::size_t size) override {
        for (TagObserver* o : m_observers) o->OnFileHeader(bytes, size);
    }
    void OnTag(const ObservedTag& tag) override {
        for (TagObserver* o : m_observers) o->OnTag(tag);
    }
    void OnTagFault(std::int64_t offset, const std::uint8_t* header, TagFault fault,
                    std::int64_t endOfData) override {
        for (TagObserver* o : m_observers) o->OnTagFault(offset, header, fault, endOfData);
    }
    void OnTrailingBytes(std::int64_t offset, std::size_t count) override {
        for (TagObserver* o : m_observers) o->OnTrailingBytes(offset, count);
    }
    void OnSkipped(std::int64_t begin, std::int64_t end, bool found) override {
        for (TagObserver* o : m_observers) o->OnSkipped(begin, end, found);
    }
    void OnWalkEnd(WalkEnd walkEnd, std::int64_t endOfData) override {
        for (TagObserver* o : m_observers) o->OnWalkEnd(walkEnd, endOfData);
    }

private:
    std::vector<TagObserver*> m_observers;
};

}  // namespace engine
