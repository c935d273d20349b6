// Textures with CPU pixels; PNG bytes are decoded with stb_image.
#include "engine/assets/texture.h"

#include "engine/log.h"

#include <fmt/format.h>

#define STB_IMAGE_IMPLEMENTATION
// PNG only: the packaged JPEG decoder writes past its Huffman tables for a damaged file.
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace engine {

namespace {

// Holds texture pixels in CPU memory, fills them from PNG data or from the caller's spans, and
// keeps a running total of the bytes that live textures stand for. LoadImage screens its input
// with RefusedImage before decoding, then turns the rows over and replaces size and pixels
// together. Sizes feed one shared atomic total through Account, and the base destructor takes the
// texture's share out again. Pixel access relies on the pixel vector holding width * height
// entries.
constexpr std::uint8_t PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Each byte is widened to unsigned before its shift, so a first byte of 0x80 or more does not land
// in a sign bit. Bytes 0, 0, 1, 2 give 258.
std::uint32_t BigEndian32(const std::uint8_t* bytes)
{
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
        std::uint32_t{bytes[3]};
}

// Why the decoder must not be given these bytes, or nothing. It allocates what the file's numbers say before it
// reads the data: a chunk's declared length, and the picture's size from its header.
std::optional<std::string> RefusedImage(std::span<const std::uint8_t> bytes)
{
    const std::span<const std::uint8_t> signature(PNG_SIGNATURE);
    if (bytes.size() < signature.size() || !std::equal(signature.begin(), signature.end(), bytes.begin()))
        return std::nullopt; // not a PNG: the decoder refuses it by itself
    // Chunks up to the end one: length, type, data, checksum.
    for (std::size_t at = signature.size(); at + 8 <= bytes.size();) {
        // Kept in 64 bits so that adding 12 below cannot wrap, even for a declared length of
        // 0xFFFFFFFF.
        const std::uint64_t length = BigEndian32(&bytes[at]);
        // The 12 covers the length, type and checksum fields of four bytes each. With 20 bytes
        // left, a length of 8 just fits and 9 is refused. Passing this also guarantees that the
        // type bytes read next are in range.
        if (length + 12 > bytes.size() - at)
            return fmt::format("a chunk of {0} bytes runs past the end of the data", length);
        if (std::equal(&bytes[at + 4], &bytes[at + 8], "IEND"))
            break;
        at += static_cast<std::size_t>(length) + 12;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    // The size is read without decoding the picture, and multiplied in 64 bits because two large
    // ints could overflow. 4096 x 4096 passes, 4097 x 4096 does not. If the header cannot be read,
    // nothing is refused here and the decoder reports the failure.
    if (stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels) &&
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > Texture2D::MAX_PIXELS)
        return fmt::format("it is {0} x {1} pixels, more than {2}", width, height, Texture2D::MAX_PIXELS);
    return std::nullopt;
}

constexpr double BYTES_PER_TEXEL = 4.0;
// Sizes no texture reaches (a volume texture keeps no pixels, so any size is allowed): each counts at most this, so
// the sum cannot overflow.
constexpr double MOST_BYTES_COUNTED = 9007199254740992.0; // 2^53

std::atomic<std::int64_t> g_liveTextureBytes{0};

} // namespace

Texture::Texture(std::string name, int width, int height, int slices)
    : Object(std::move(name)), m_width(std::max(width, 0)), m_height(std::max(height, 0)),
      m_slices(std::max(slices, 0))
{
    Account();
}

// Subtracts the recorded amount, so exactly what this texture added is removed.
Texture::~Texture() { g_liveTextureBytes -= m_accountedBytes; }

std::int64_t Texture::LiveBytes() { return g_liveTextureBytes.load(); }

void Texture::SetSize(int width, int height)
{
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    Account();
}

void Texture::Account()
{
    // The leading cast makes the whole product a double, so large sizes do not overflow int. The
    // cap must come before the conversion back to an integer.
    const double exact = static_cast<double>(m_width) * m_height * m_slices * BYTES_PER_TEXEL;
    const auto bytes = static_cast<std::int64_t>(std::min(exact, MOST_BYTES_COUNTED));
    // Only the difference is added: going from 2 x 2 to 4 x 4 raises the total by 64 - 16 = 48
    // bytes. A new texture starts from 0 and adds its full size.
    g_liveTextureBytes += bytes - m_accountedBytes;
    m_accountedBytes = bytes;
}

// The pixel count comes from the getters, not the parameters, because the base has already clamped
// negative sizes to 0; a raw negative would become a huge count.
Texture2D::Texture2D(int width, int height)
    : Texture(std::string(), width, height),
      m_pixels(static_cast<std::size_t>(GetWidth()) * static_cast<std::size_t>(GetHeight()))
{
}

Texture2D::~Texture2D() = default;

bool Texture2D::LoadImage(std::span<const std::uint8_t> bytes)
{
    // The upper limit exists because stb_image takes the length as an int.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        Log::Error(fmt::format("Texture '{0}': no image data to decode.", GetName()));
        return false;
    }
    if (const std::optional<std::string> refused = RefusedImage(bytes)) {
        Log::Error(fmt::format("Texture '{0}': the image data is not decoded: {1}.", GetName(), *refused));
        return false;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    // The final 4 asks for RGBA whatever the file holds, which the four-byte steps below depend
    // on. The deleter frees the buffer on every way out.
    std::unique_ptr<stbi_uc, void (*)(void*)> decoded(
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4),
        stbi_image_free);
    if (!decoded) {
        Log::Error(fmt::format("Texture '{0}': the image data does not decode ({1}).", GetName(),
                               stbi_failure_reason() ? stbi_failure_reason() : "unknown format"));
        return false;
    }
    // The file's first row is the top one; ours start at the bottom.
    std::vector<Color32> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row) {
        // With a height of 3, row 0 copies file row 2 and row 2 copies file row 0.
        const stbi_uc* source = decoded.get() + static_cast<std::size_t>(height - 1 - row) * width * 4;
        Color32* target = pixels.data() + static_cast<std::size_t>(row) * width;
        for (int x = 0; x < width; ++x)
            target[x] = Color32(source[x * 4], source[x * 4 + 1], source[x * 4 + 2], source[x * 4 + 3]);
    }
    // Reached only after decoding has succeeded, so a failed load leaves the old size and pixels
    // in place.
    SetSize(width, height);
    m_pixels = std::move(pixels);
    return true;
}

bool Texture2D::SetPixels32(std::span<const Color32> pixels)
{
    if (pixels.size() != m_pixels.size()) {
        Log::Error(fmt::format("Texture '{0}': {1} pixels given for a {2} x {3} texture.", GetName(), pixels.size(),
                               GetWidth(), GetHeight()));
        return false;
    }
    std::copy(pixels.begin(), pixels.end(), m_pixels.begin());
    return true;
}

bool Texture2D::SetPixels32(int x, int y, int blockWidth, int blockHeight, std::span<const Color32> block)
{
    // Subtracting the block from the texture size avoids the overflow that x + blockWidth could
    // cause. In a texture 8 wide, a block of 4 may start at x 4 at most.
    const bool inside = x >= 0 && y >= 0 && blockWidth >= 0 && blockHeight >= 0 && x <= GetWidth() - blockWidth &&
                        y <= GetHeight() - blockHeight;
    if (!inside || block.size() != static_cast<std::size_t>(blockWidth) * static_cast<std::size_t>(blockHeight)) {
        Log::Error(fmt::format("Texture '{0}': a block of {1} x {2} at ({3}, {4}) with {5} pixels does not fit its "
                               "{6} x {7} pixels.",
                               GetName(), blockWidth, blockHeight, x, y, block.size(), GetWidth(), GetHeight()));
        return false;
    }
    // Rows are copied one at a time because the texture's rows may be longer than the block's. A
    // block at (2, 1) in a texture 8 wide begins at index 10.
    for (int row = 0; row < blockHeight; ++row) {
        const auto source = block.begin() + static_cast<std::ptrdiff_t>(row) * blockWidth;
        std::copy(source, source + blockWidth,
                  m_pixels.begin() + static_cast<std::ptrdiff_t>(y + row) * GetWidth() + x);
    }
    return true;
}

Color32 Texture2D::GetPixel32(int x, int y) const
{
    return Inside(x, y) ? m_pixels[static_cast<std::size_t>(y) * GetWidth() + x] : Color32();
}

void Texture2D::SetPixel32(int x, int y, const Color32& color)
{
    if (Inside(x, y))
        m_pixels[static_cast<std::size_t>(y) * GetWidth() + x] = color;
}

void Texture2D::Apply() { ++m_applyCount; }

// Depth also goes to the base as the slice count, so a 16 x 16 x 16 volume counts as 16384 bytes.
Texture3D::Texture3D(int width, int height, int depth)
    : Texture(std::string(), width, height, depth), m_depth(std::max(depth, 0))
{
}

Texture3D::~Texture3D() = default;

} // namespace engine
