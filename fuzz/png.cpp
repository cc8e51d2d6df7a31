// A PNG picture (icons, guide pictures) through the app's decoder.

#include "fuzz/DecodedPicture.h"

using namespace platform::render;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = tavemo::fuzz::text(data, size);
  tavemo::fuzz::checkAndRelease(ImageDecoder::decode(bytes));
  ImageDecoder::frameCount(bytes);
  return 0;
}
