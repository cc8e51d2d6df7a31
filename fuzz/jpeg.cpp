// A JPEG picture (food pictures, guide pictures) through the app's decoder.

#include "fuzz/DecodedPicture.h"
#include "platform/render/JpegCodec.h"

using namespace platform::render;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = tavemo::fuzz::text(data, size);
  tavemo::fuzz::checkAndRelease(JpegCodec::decode(bytes));
  tavemo::fuzz::checkAndRelease(ImageDecoder::decode(bytes));
  return 0;
}
