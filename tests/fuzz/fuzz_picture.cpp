// A fetched picture: what a server sent, through the header check and the
// decoder exactly as the URL fetcher runs them.

#include "PictureDecoder.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (const auto pixels = PictureDecoder::decode (data, size))
        if (!pixels->size.isDecodable() || pixels->argb.size() != (size_t) pixels->size.width * (size_t) pixels->size.height)
            std::abort();
    return 0;
}
