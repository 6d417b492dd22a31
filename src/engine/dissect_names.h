#pragma once
// The meanings of the coded values a dissection shows, in the words of the format each code
// comes from. Empty for a value without a meaning.

#include <cstdint>
#include <string_view>

namespace engine {

std::string_view TagTypeText(std::uint32_t tagType);
std::string_view SoundFormatText(std::uint32_t soundFormat);
std::string_view SoundRateText(std::uint32_t soundRate);
std::string_view SoundSizeText(std::uint32_t soundSize);
std::string_view SoundTypeText(std::uint32_t soundType);
std::string_view AacPacketTypeText(std::uint32_t packetType);
std::string_view AudioObjectTypeText(std::uint32_t objectType);
std::string_view SamplingFrequencyText(std::uint32_t index);
std::string_view ChannelConfigurationText(std::uint32_t configuration);
std::string_view FrameTypeText(std::uint32_t frameType);
std::string_view CodecIdText(std::uint32_t codecId);
std::string_view AvcPacketTypeText(std::uint32_t packetType);
std::string_view VideoPacketTypeText(std::uint32_t packetType);
std::string_view AudioPacketTypeText(std::uint32_t packetType);
std::string_view MultitrackTypeText(std::uint32_t type);
std::string_view ModExTypeText(std::uint32_t type);
std::string_view VideoCommandText(std::uint32_t command);
std::string_view AvcNalUnitTypeText(std::uint32_t type);
std::string_view HevcNalUnitTypeText(std::uint32_t type);
std::string_view SliceTypeText(std::uint32_t sliceType);
std::string_view HevcSliceTypeText(std::uint32_t sliceType);
std::string_view AvcProfileText(std::uint32_t profile);
std::string_view SeiPayloadTypeText(std::uint32_t payloadType);
std::string_view ObuTypeText(std::uint32_t type);
std::string_view H263PictureSizeText(std::uint32_t code);
std::string_view H263PictureTypeText(std::uint32_t type);
std::string_view ChromaFormatText(std::uint32_t chromaFormat);

}  // namespace engine
